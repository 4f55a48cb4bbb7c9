// velmorant-render's subcommands: what they write, and how they refuse bad usage.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

#include "MachineField.h"
#include "render/RenderTool.h"

namespace vm {
namespace {

// One run's exit code and everything it wrote to stdout and stderr.
struct TResult {
  int Code;
  std::string Out, Err;
};

// Runs the tool in-process with string streams in place of stdout and stderr, so each test can
// compare the exact text without starting a process.
TResult Render(const std::vector<std::string>& Args) {
  std::ostringstream Out, Err;
  const int Code = RunRenderTool(Args, Out, Err);
  return {Code, Out.str(), Err.str()};
}

TEST(RenderTool, RefusesBadUsageWithOneLineAndTheUsage) {
  // These cover a missing or unknown subcommand, extra arguments, options without their value, a
  // repeated option, step numbers that are not a plain non-negative integer in range, a step with
  // no output, and animation arguments the tool rejects.
  const std::vector<std::vector<std::string>> Cases = {
      {},
      {"paint"},
      {"coefficients", "extra"},
      {"coefficients", "--fill"},
      {"frames"},
      {"frames", "a", "b"},
      {"initial"},
      {"initial", "--section"},
      {"initial", "--fill", "--section", "x.png"},
      {"initial", "--section", "a.png", "--section", "b.png"},
      {"step", "--section", "x.png"},
      {"step", "-1", "--section", "x.png"},
      {"step", "1.5", "--section", "x.png"},
      {"step", "99999999999", "--section", "x.png"},
      {"step", "3"},
      {"animation"},
      {"animation", "a.gif", "--steps", "0"},
      {"animation", "a.gif", "--delay-ms", "45"},
      {"animation", "a.gif", "--from"},
      {"animation", "a.gif", "--speed", "2"},
  };
  // Every case must exit with 2, print nothing on stdout, and print one line starting with
  // "velmorant-render: " followed by exactly RenderUsage.
  for (const auto& Args : Cases) {
    const TResult R = Render(Args);
    // Shown joins the arguments so a failure names the case that broke.
    std::string Shown;
    for (const auto& A : Args)
      Shown += A + " ";
    EXPECT_EQ(R.Code, 2) << Shown;
    EXPECT_TRUE(R.Out.empty()) << Shown;
    // rfind from position 0 only matches a prefix. This is an ASSERT so the next line only runs
    // once stderr has the expected first line.
    ASSERT_EQ(R.Err.rfind("velmorant-render: ", 0), 0u) << Shown;
    // Everything after the first newline must be the usage text. If there were no newline, npos +
    // 1 wraps to 0 and the whole of stderr is compared.
    EXPECT_EQ(R.Err.substr(R.Err.find('\n') + 1), RenderUsage) << Shown;
  }
}

TEST(RenderTool, CoefficientsReadBackToTheSameSingles) {
  const TResult R = Render({"coefficients"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  // The tool's JSON output is compared with the same coefficients computed here by the same two
  // calls.
  const QJsonObject J = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
  EXPECT_EQ(J["StatorHarmonics"].toInt(), 0);
  EXPECT_EQ(J["RotorHarmonics"].toInt(), 7);
  EXPECT_EQ(J["Harmonics"].toInt(), 7);
  EXPECT_EQ(J["Scale"].toDouble(), 10);
  EXPECT_EQ(J["OuterRadius"].toDouble(), 130);
  TFieldCoefficients C{};
  SetDemonstrationDistribution(C);
  InitDemonstrationCoefficients(C);
  const char* Kinds[] = {"GapInverse",  "IronInverse", "OutsideInverse",
                         "RotorDirect", "GapDirect",   "IronDirect"};
  // Each kind's array holds terms 1 to 7 at indices 0 to 6, so index 0 of RotorTerms is never
  // compared.
  for (int Kind = 0; Kind < KindCount; ++Kind) {
    const QJsonArray Rotor = J["RotorTerms"].toObject()[Kinds[Kind]].toArray();
    const QJsonArray Stator = J["StatorTerms"].toObject()[Kinds[Kind]].toArray();
    ASSERT_EQ(Rotor.size(), 7);
    ASSERT_EQ(Stator.size(), 7);
    for (int K = 1; K <= 7; ++K) {
      // The JSON double is narrowed to float and must equal the stored float exactly, so printing
      // loses no precision.
      EXPECT_EQ(float(Rotor[K - 1].toDouble()), C.RotorTerms[Kind][K]) << Kinds[Kind] << K;
      // Every stator term is zero, in line with StatorHarmonics being 0.
      EXPECT_EQ(Stator[K - 1].toDouble(), 0.0);
    }
  }
}

TEST(RenderTool, WritesFramesAndStills) {
  QTemporaryDir Dir;
  // The "new" directory does not exist yet, so frames must create the whole path.
  const QString Frames = Dir.filePath("new/frames");
  TResult R = Render({"frames", Frames.toStdString()});
  ASSERT_EQ(R.Code, 0) << R.Err;
  // Only the first and last of the two-digit names are read. The absence of frame-72.png shows no
  // more than 72 are written.
  for (const char* Name : {"frame-00.png", "frame-71.png"}) {
    QImageReader Reader(QDir(Frames).filePath(Name));
    const QImage Frame = Reader.read();
    ASSERT_FALSE(Frame.isNull()) << Name;
    EXPECT_EQ(Frame.size(), QSize(304, 318));
    // Depth 1: the frames are saved monochrome.
    EXPECT_EQ(Frame.depth(), 1);
  }
  EXPECT_FALSE(QFile::exists(QDir(Frames).filePath("frame-72.png")));

  const QString Section = Dir.filePath("s.png"), Diagram = Dir.filePath("d.png"),
                Window = Dir.filePath("w.png");
  R = Render({"step", "73", "--fill", "--section", Section.toStdString(), "--diagram",
              Diagram.toStdString(), "--window", Window.toStdString()});
  ASSERT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(QImage(Section).size(), QSize(304, 318));
  const QImage D(Diagram);
  EXPECT_EQ(D.size(), QSize(489, 321));
  // Image2 shows the bitmap one column to the right, so bitmap column 22 is picture x 23.
  EXPECT_EQ(D.pixel(22 + 1, 220), qRgb(255, 0, 0)); // fill of step 73
  EXPECT_EQ(QImage(Window).size(), QSize(796, 380));

  R = Render({"initial", "--section", Section.toStdString()});
  ASSERT_EQ(R.Code, 0) << R.Err;
}

TEST(RenderTool, WritesALoopingGifReadableByAll) {
  QTemporaryDir Dir;
  const QString Gif = Dir.filePath("turn.gif");
  const TResult R = Render({"animation", Gif.toStdString(), "--steps", "4", "--from", "70",
                            "--fill", "--delay-ms", "100"});
  ASSERT_EQ(R.Code, 0) << R.Err;
  // stdout holds the written path plus one final character, which is dropped before comparing.
  EXPECT_EQ(QFileInfo(R.Out.substr(0, R.Out.size() - 1).c_str()), QFileInfo(Gif));
  EXPECT_TRUE(QFileInfo(Gif).permissions() & QFileDevice::ReadOther);
  QImageReader Reader(Gif);
  EXPECT_EQ(Reader.imageCount(), 4);
  EXPECT_EQ(Reader.loopCount(), -1);       // for ever
  EXPECT_EQ(Reader.nextImageDelay(), 100); // milliseconds
  EXPECT_EQ(Reader.read().size(), QSize(796, 320));
}

// A plain file named "file" makes "file/sub" impossible to create as a directory.
TEST(RenderTool, LeavesNothingBehindWhenItCannotWrite) {
  QTemporaryDir Dir;
  QFile Blocker(Dir.filePath("file"));
  ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  Blocker.close();
  const std::string Under = Dir.filePath("file/sub").toStdString();
  const std::string Missing = Dir.filePath("missing/x.png").toStdString();
  const std::vector<std::vector<std::string>> Cases = {
      {"frames", Under},
      {"initial", "--section", Missing},
      {"step", "1", "--diagram", Missing},
      {"animation", Dir.filePath("missing/a.gif").toStdString(), "--steps", "1"},
  };
  for (const auto& Args : Cases) {
    const TResult R = Render(Args);
    // Failing to write exits with 1, kept apart from the usage error's 2.
    EXPECT_EQ(R.Code, 1) << Args[0];
    EXPECT_NE(R.Err.find("velmorant-render: "), std::string::npos);
  }
  // After all four failures, only the blocker remains: no partial files and no directories left
  // behind.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"file"});
}

} // namespace
} // namespace vm
