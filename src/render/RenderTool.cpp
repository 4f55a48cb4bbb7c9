/*
 * Implements the command-line renderer. Run takes a subcommand from the first argument and parses
 * the rest with ParseOptions and ParseCount. Where pictures are needed, it builds the main form
 * off screen and writes PNG stills, the GIF, or the coefficients as one line of JSON. Usage
 * mistakes are thrown as TUsageError and other failures as exceptions. RunRenderTool turns these
 * into exit codes 2 and 1, adding the usage text only for the former.
 */
#include "render/RenderTool.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "FrameRenderer.h"
#include "MachineField.h"
#include "VelmorantA.h"
#include "platform/TImage.h"
#include "render/Export.h"

namespace vm {

const char* const RenderUsage =
    "usage: velmorant-render coefficients\n"
    "       velmorant-render frames DIR\n"
    "       velmorant-render initial [--section FILE] [--diagram FILE] [--window FILE]\n"
    "       velmorant-render step N [--fill] [--section FILE] [--diagram FILE] [--window FILE]\n"
    "       velmorant-render animation FILE.gif [--fill] [--from N] [--steps K] [--delay-ms D]\n";

namespace {

// Not derived from std::exception, so it can only reach RunRenderTool's first handler.
struct TUsageError {
  std::string Message;
};

// Options of one subcommand: flags without a value and options with one, each at most once.
struct TOptions {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Values;
  bool Fill = false;
};

// Words not starting with "--", including "--" itself and "-5", are positional. A value option
// takes the next word whatever it is, so "--section --fill" saves to a file named "--fill". Where
// fill is not allowed, "--fill" is reported as an unknown option.
TOptions ParseOptions(const std::vector<std::string>& Args, std::size_t First,
                      const std::vector<std::string>& ValueOptions, bool AllowFill) {
  TOptions O;
  for (std::size_t I = First; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    if (A.rfind("--", 0) != 0 || A == "--") {
      O.Positional.push_back(A);
      continue;
    }
    if (A == "--fill" && AllowFill) {
      if (O.Fill)
        throw TUsageError{"--fill given twice"};
      O.Fill = true;
      continue;
    }
    bool Known = false;
    for (const std::string& V : ValueOptions)
      Known = Known || V == A;
    if (!Known)
      throw TUsageError{"unknown option " + A};
    if (I + 1 >= Args.size())
      throw TUsageError{A + " needs a value"};
    if (!O.Values.emplace(A, Args[I + 1]).second)
      throw TUsageError{A + " given twice"};
    ++I;
  }
  return O;
}

// Signs and a leading space are rejected before strtol, which would otherwise accept them. "12"
// gives 12, "12x" stops at 'x' and fails, and an overflowing string sets errno and fails. The int
// cast is exact because every caller's Max is at most INT_MAX.
int ParseCount(const std::string& Text, const std::string& What, long Min, long Max) {
  errno = 0;
  char* End = nullptr;
  const long Value = Text.empty() || Text[0] == '-' || Text[0] == '+' || Text[0] == ' '
                         ? -1
                         : std::strtol(Text.c_str(), &End, 10);
  if (Text.empty() || End == nullptr || *End != '\0' || errno != 0 || Value < Min || Value > Max)
    throw TUsageError{What + " must be a whole number from " + std::to_string(Min) + " to " +
                      std::to_string(Max) + ", not '" + Text + "'"};
  return int(Value);
}

// What appears only when arguments are missing; with Count 0, as in coefficients, it is never
// shown.
void ExpectPositional(const TOptions& O, std::size_t Count, const char* What) {
  if (O.Positional.size() < Count)
    throw TUsageError{std::string("missing ") + What};
  if (O.Positional.size() > Count)
    throw TUsageError{"unexpected argument '" + O.Positional[Count] + "'"};
}

// Nine significant digits bring a float back exactly when read, for example 0.1f prints as
// 0.100000001.
std::string Number(float Value) {
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%.9g", double(Value));
  return Buffer;
}

// The distribution is set before the coefficients are computed from it. Each kind's terms are
// printed for harmonics 1 to Harmonics, and index 0 is left out.
void PrintCoefficients(std::ostream& Out) {
  TFieldCoefficients C{};
  SetDemonstrationDistribution(C);
  InitDemonstrationCoefficients(C);
  // The names follow the kind indices, so their order must match the kinds'.
  static const char* const Kinds[KindCount] = {"GapInverse",  "IronInverse", "OutsideInverse",
                                               "RotorDirect", "GapDirect",   "IronDirect"};
  auto Terms = [&](const TKindTables& T) {
    std::string S = "{";
    for (int Kind = 0; Kind < KindCount; ++Kind) {
      S += std::string(Kind ? "," : "") + "\"" + Kinds[Kind] + "\":[";
      for (int K = 1; K <= C.Harmonics; ++K)
        S += (K > 1 ? "," : "") + Number(T[Kind][K]);
      S += "]";
    }
    return S + "}";
  };
  Out << "{\"StatorHarmonics\":" << C.StatorHarmonics << ",\"RotorHarmonics\":" << C.RotorHarmonics
      << ",\"Harmonics\":" << C.Harmonics << ",\"Scale\":" << Number(C.Scale)
      << ",\"RotorRadius\":" << Number(C.RotorRadius) << ",\"BoreRadius\":" << Number(C.BoreRadius)
      << ",\"OuterRadius\":" << Number(C.OuterRadius) << ",\"RotorTerms\":" << Terms(C.RotorTerms)
      << ",\"StatorTerms\":" << Terms(C.StatorTerms) << "}\n";
}

// The window, made off screen; a failure while it is created is an error here.
struct TOffscreenWindow {
  // Declared before Form, so it already exists when the form's constructor reports a problem
  // through the callback.
  QStringList Errors;
  TForm1 Form{[this](const QString& Message) { Errors << Message; }};
  // The body runs after Form is fully built; a throw here destroys both members.
  TOffscreenWindow() {
    if (!Errors.isEmpty())
      throw TExportError("the window could not be prepared: " + Errors.join("; ").toStdString());
  }
};

void WritePictures(TForm1& Form, const TOptions& O) {
  // The map visits its keys in sorted order: --diagram, then --section, then --window. The else
  // branch covers --window, the only other key these subcommands accept.
  for (const auto& [Option, Path] : O.Values) {
    const QString File = QString::fromStdString(Path);
    if (Option == "--section")
      SavePng(PictureOf(*Form.Image1), File);
    else if (Option == "--diagram")
      SavePng(PictureOf(*Form.Image2), File);
    else
      SavePng(WindowOf(Form), File);
  }
}

int Run(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  if (Args.empty())
    throw TUsageError{"missing subcommand"};
  const std::string& Command = Args[0];
  const std::vector<std::string> PictureOptions = {"--section", "--diagram", "--window"};

  if (Command == "coefficients") {
    ExpectPositional(ParseOptions(Args, 1, {}, false), 0, "");
    PrintCoefficients(Out);
    return 0;
  }
  if (Command == "frames") {
    const TOptions O = ParseOptions(Args, 1, {}, false);
    ExpectPositional(O, 1, "DIR");
    const QString Dir = QString::fromStdString(O.Positional[0]);
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(Dir))
      throw TExportError(Dir.toStdString() + ": cannot create the directory");
    TOffscreenWindow Window;
    const auto& Frames = Window.Form.Frames();
    for (std::size_t J = 0; J < Frames.size(); ++J)
      SavePng(Frames[J]->Image(),
              QDir(Dir).filePath(QStringLiteral("frame-%1.png").arg(J, 2, 10, QChar('0'))));
    // The report goes to Err, leaving Out free.
    Err << "wrote " << Frames.size() << " frames to " << Dir.toStdString() << "\n";
    return 0;
  }
  if (Command == "initial" || Command == "step") {
    const bool Step = Command == "step";
    const TOptions O = ParseOptions(Args, 1, PictureOptions, Step);
    ExpectPositional(O, Step ? 1 : 0, "N");
    // At least one picture option is required, since otherwise the window would be built for
    // nothing.
    if (O.Values.empty())
      throw TUsageError{"nothing to write: give --section, --diagram or --window"};
    const int N = Step ? ParseCount(O.Positional[0], "N", 0, INT_MAX) : 0;
    TOffscreenWindow Window;
    if (Step) {
      if (O.Fill)
        Window.Form.StartFill(nullptr);
      Window.Form.SetStep(N);
      Window.Form.Timer1Timer(nullptr);
    }
    WritePictures(Window.Form, O);
    return 0;
  }
  if (Command == "animation") {
    const TOptions O = ParseOptions(Args, 1, {"--from", "--steps", "--delay-ms"}, true);
    ExpectPositional(O, 1, "FILE.gif");
    TAnimationOptions A;
    A.Fill = O.Fill;
    if (auto It = O.Values.find("--from"); It != O.Values.end())
      A.From = ParseCount(It->second, "--from", 0, INT_MAX);
    if (auto It = O.Values.find("--steps"); It != O.Values.end())
      A.Steps = ParseCount(It->second, "--steps", 1, 100000);
    if (auto It = O.Values.find("--delay-ms"); It != O.Values.end()) {
      // GIF counts delays in hundredths of a second.
      A.DelayMs = ParseCount(It->second, "--delay-ms", 10, 655350);
      if (A.DelayMs % 10 != 0)
        throw TUsageError{"--delay-ms must be a multiple of 10"};
    }
    const QString Path = QString::fromStdString(O.Positional[0]);
    TOffscreenWindow Window;
    // "\r" rewrites one progress line in place, and a newline follows the last step.
    WriteAnimation(Window.Form, Path, A, [&Err](int Done, int Total) {
      Err << "\rvelmorant-render: step " << Done << " of " << Total << std::flush;
      if (Done == Total)
        Err << "\n";
    });
    // The absolute path goes on Out, so a caller can read where the GIF landed.
    Out << QFileInfo(Path).absoluteFilePath().toStdString() << "\n";
    return 0;
  }
  throw TUsageError{"unknown subcommand '" + Command + "'"};
}

} // namespace

int RunRenderTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  try {
    return Run(Args, Out, Err);
  } catch (const TUsageError& E) {
    Err << "velmorant-render: " << E.Message << "\n" << RenderUsage;
    return 2;
  } catch (const std::exception& E) {
    Err << "velmorant-render: " << E.what() << "\n";
    return 1;
  }
}

} // namespace vm
