// The preview of the longest thickness file (65 535 mm: 32 768 table rows):
// the main window fills the preview's text control, beside setPlainText of
// the same text into a fresh QTextEdit set up the way the preview sets up its
// own (font, tab stops, no wrap, read-only, the same window size). Each is
// measured as a fill alone and as a fill up to the window painted; the ratios
// are printed after the runs.
//
//   bench_previewfill --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <QAction>
#include <QApplication>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ratioreport.h"
#include "platform/base/messages.h"
#include "platform/base/process.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/viewform.h"

namespace {

QString previewText;

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A plain edit with the preview's set-up.
std::unique_ptr<QTextEdit> FreshEdit()
{
    auto edit = std::make_unique<QTextEdit>();
    edit->setWindowFlag(Qt::WindowStaysOnTopHint);
    edit->setAcceptRichText(false);
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setFrameShape(QFrame::NoFrame);
    QFont font("Courier New", 10, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    edit->setFont(font);
    edit->setTabStopDistance(ViewForm->ViewEdit->tabStopDistance());
    edit->resize(ViewForm->ViewEdit->size());
    return edit;
}

void BM_OwnFill(benchmark::State& state)
{
    for (auto _ : state)
        MainForm->FillPreview(ViewForm->ViewEdit);
}

void BM_BaselineFill(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTextEdit> edit = FreshEdit();
        state.ResumeTiming();
        edit->setPlainText(previewText);
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

// The preview command: filled and shown, up to the window painted.
void BM_OwnShown(benchmark::State& state)
{
    for (auto _ : state) {
        MainForm->AView->trigger();
        Settle();
        state.PauseTiming();
        MainForm->AView->trigger();   // hidden again
        Settle();
        state.ResumeTiming();
    }
}

void BM_BaselineShown(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTextEdit> edit = FreshEdit();
        state.ResumeTiming();
        edit->setPlainText(previewText);
        edit->show();
        Settle();
        state.PauseTiming();
        edit.reset();
        Settle();
        state.ResumeTiming();
    }
}

}   // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    RecordingMessages messages;
    const std::string dir = MakeTempDir("previewfill");
    ChangeDirectory(dir);
    AutoFileSpec desc;
    desc.kind = AutoThick;
    desc.channels = 4;
    desc.length = 65535;
    const std::string path = WriteFixture(dir, "long.dtm", BuildAutoFile(desc));

    CreateForms();
    MainForm->resize(1200, 800);
    MainForm->show();
    MainForm->RunOpenDialog = [path](const QString&) { return QStringList{QString::fromStdString(path)}; };
    MainForm->AFileOpen->trigger();
    Settle();
    MainForm->FillPreview(ViewForm->ViewEdit);
    previewText = ViewForm->ViewEdit->toPlainText();
    // The preview window once, so that its edit has its size on screen.
    MainForm->AView->trigger();
    Settle();
    MainForm->AView->trigger();
    Settle();

    benchmark::RegisterBenchmark("Fill/own", BM_OwnFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Fill/baseline", BM_BaselineFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Shown/own", BM_OwnShown)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Shown/baseline", BM_BaselineShown)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter({{"preview fill / setPlainText", "Fill/own", "Fill/baseline", 1.5},
                            {"preview shown / setPlainText shown", "Shown/own", "Shown/baseline", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    DestroyForms();
    ChangeDirectory("/");
    RemoveTempDir(dir);
    return 0;
}
