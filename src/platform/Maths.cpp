#include "platform/Maths.h"

#include <cmath>

namespace vm {

void RaiseFloatingPointFault(int Flags, const char* Where) {
  ClearFloatingPointFaults();
  std::string What = (Flags & FE_DIVBYZERO) ? "Floating point division by zero"
                     : (Flags & FE_INVALID) ? "Invalid floating point operation"
                                            : "Floating point overflow";
  throw EFloatingPointError(What + " in " + Where);
}

std::int32_t Round(Extended Value) {
  // Range test first: NaN fails every comparison and lands here too.
  if (!(Value > -2147483648.5L && Value < 2147483647.5L)) {
    if (!(Value == -2147483648.5L)) // the tie rounds to even, which still fits
      throw EFloatingPointError(std::isnan(Value) ? "Invalid floating point operation in Round"
                                                  : "Integer overflow in Round");
  }
  // rint rounds in the current mode, to nearest with ties to even.
  return static_cast<std::int32_t>(std::rintl(Value));
}

std::int64_t Round64(Extended Value) {
  if (!(Value > -0x1p63L && Value < 0x1p63L))
    throw EFloatingPointError(std::isnan(Value) ? "Invalid floating point operation in Round"
                                                : "Integer overflow in Round");
  return static_cast<std::int64_t>(std::rintl(Value));
}

Extended IntPower(Extended Base, int Exponent) {
  Extended Result = 1.0L;
  while (Exponent > 0) {
    while ((Exponent & 1) == 0) {
      Base = Base * Base;
      Exponent /= 2;
    }
    Exponent -= 1;
    Result = Result * Base;
  }
  return Result;
}

} // namespace vm
