// Run-time maths of the old platform: extended-precision constants, Round,
// the whole-number power, and the floating-point faults it used to trap.
#pragma once

#include <cfenv>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vm {

using Extended = long double; // x87 80-bit on x86-64 Linux
using Single = float;

static_assert(sizeof(long double) >= 10, "long double must be the x87 extended type");

// Nearest extended values: pi = 0xc90fdaa22168c235 * 2^-62, 4*pi*1e-7 likewise rounded once.
inline constexpr Extended Pi = 0xc90fdaa22168c235p-62L;
inline constexpr Extended Mu0 = 0xa8a9b87ccfb65843p-83L;
// 1/72 as one correctly rounded extended division; a step fraction is n * OneSeventySecond.
inline constexpr Extended OneSeventySecond = 1.0L / 72.0L;

// A trapped floating-point fault: division by zero, invalid operation or overflow.
class EFloatingPointError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The faults that the old environment trapped; underflow and inexact pass silently.
inline constexpr int TrappedFaults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// Clears the trapped flags so that a later check sees only our own faults.
inline void ClearFloatingPointFaults() {
  std::feclearexcept(TrappedFaults);
}

[[noreturn]] void RaiseFloatingPointFault(int Flags, const char* Where);

// Throws if a trapped fault was raised since the last clear.
inline void CheckFloatingPoint(const char* Where) {
  const int Flags = std::fetestexcept(TrappedFaults);
  if (Flags != 0)
    RaiseFloatingPointFault(Flags, Where);
}

// Where a fault always leaves a NaN or an infinity behind, testing the value is cheaper
// than the status flags; the flags only name the fault.
inline void RequireFinite(bool Finite, const char* Where) {
  if (!Finite) {
    const int Flags = std::fetestexcept(TrappedFaults);
    RaiseFloatingPointFault(Flags != 0 ? Flags : FE_OVERFLOW, Where);
  }
}

// Stores an extended value into a Single; a value too large for a Single is an overflow.
inline Single ToSingle(Extended Value) {
  return static_cast<Single>(Value);
}

// Nearest integer, ties to even, as a 32-bit integer. A NaN, an infinity or a value
// outside the 32-bit range cannot be stored and raises the invalid-operation fault.
std::int32_t Round(Extended Value);

// The same rounding into 64 bits, for positions that grow with the step counter and
// leave the 32-bit range long before the counter does.
std::int64_t Round64(Extended Value);

// Whole-number power by right-to-left binary exponentiation in extended precision:
// exponent 0 gives 1 (also for base 0); base 0 with a positive exponent gives 0.
Extended IntPower(Extended Base, int Exponent);

// Integer division truncating toward zero (the old `div`); C++ already truncates.
constexpr int Div(int A, int B) {
  return A / B;
}

} // namespace vm
