// Dot grid speed: opening the image editor in block mode with a full 40 x 40 grid until it is painted on
// screen (as the console opens it: built once, then kept), and a full repaint after "Clear All", against the
// same grid built from 1600 labels (one widget per cell, absolutely placed and coloured through their
// palettes). The runs of each kind alternate.
#include "bench_report.h"
#include "common.h"
#include "dialogs.h"
#include "dot_grid.h"
#include "dot_grid_widget.h"
#include "frm_external_image.h"
#include "screen_probe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kRuns = 31;
constexpr int kWarmUpRuns = 3;
constexpr int kCells = 40;
constexpr int kPitchPx = 11;
constexpr double kTargetMs = 20;
constexpr double kTargetRatio = 0.1; // at least ten times faster than the label grid

// A dialog service that answers nothing: the benchmark shows no boxes.
class SilentDialogs final : public DialogService {
public:
    int msgBox(const QString&, int, const QString&) override { return MsgBoxResult::Ok; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    void showModal(QDialog*) override {}
    QString saveFileName(const QString&, const QString&, const QString&, QString*) override { return {}; }
    void setParentWidget(QWidget*) override {}
};

// The reference: one QLabel per cell, as a grid of labels would be built.
class LabelGrid {
public:
    LabelGrid()
    {
        m_window = std::make_unique<QWidget>();
        m_labels.reserve(kCells * kCells);
        for (int c = 0; c < kCells; ++c) {
            for (int r = 0; r < kCells; ++r) {
                auto* label = new QLabel(m_window.get());
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
                label->setAutoFillBackground(true);
                label->setGeometry(20 + c * kPitchPx, 20 + r * kPitchPx, kPitchPx + 1, kPitchPx + 1);
                m_labels.push_back(label);
            }
        }
        m_window->resize(40 + kCells * kPitchPx + 1, 40 + kCells * kPitchPx + 1);
    }
    void setAll(const QColor& colour)
    {
        for (QLabel* label : m_labels) {
            QPalette p = label->palette();
            p.setColor(QPalette::Window, colour);
            label->setPalette(p);
        }
    }
    QWidget* window() const { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
    std::vector<QLabel*> m_labels;
};

// Runs each function in turn, kRuns times after kWarmUpRuns, and returns the times of each.
std::vector<std::vector<double>> timeRunsInterleaved(const std::vector<std::function<double()>>& runs)
{
    std::vector<std::vector<double>> out(runs.size());
    for (int i = 0; i < kRuns + kWarmUpRuns; ++i)
        for (size_t k = 0; k < runs.size(); ++k) {
            const double ns = runs[k]();
            if (i >= kWarmUpRuns)
                out[k].push_back(ns);
        }
    return out;
}

// Shows a window (then runs afterShow) and waits until its first paint is on screen; the time from t0.
double showAndTime(QWidget* window, std::int64_t t0, const std::function<void()>& afterShow = {})
{
    PaintProbe probe(window);
    window->show();
    if (afterShow)
        afterShow();
    if (!probe.wait())
        std::fprintf(stderr, "bench_editors: a window was not painted\n");
    return static_cast<double>(probe.shownAtNs() - t0);
}

// The editor as the console opens it: built at the first opening and kept, each later opening putting it
// back as a new one starts. Show, "Set" with 0,0 (full block), and wait for the window on screen.
class KeptEditor {
public:
    KeptEditor() { m_common.ImageBlockMode = true; }
    double open()
    {
        const std::int64_t t0 = nowNs();
        if (m_window)
            m_window->resetForReopening();
        else
            m_window = std::make_unique<FrmExternalImage>(m_common, m_dialogs);
        const double ns = showAndTime(m_window.get(), t0, [this] { m_window->CmdSet_Click(); });
        if (m_firstNs == 0)
            m_firstNs = ns;
        m_window->close();
        QCoreApplication::processEvents();
        return ns;
    }
    // The first opening, which builds the window.
    [[nodiscard]] double firstNs() const { return m_firstNs; }

private:
    Common m_common;
    SilentDialogs m_dialogs;
    std::unique_ptr<FrmExternalImage> m_window;
    double m_firstNs = 0;
};

// The painted grid on its own, built, shown and painted the same way as the reference.
double openPaintedGridOnce()
{
    const std::int64_t t0 = nowNs();
    DotGrid grid(kCells, kCells);
    DotGridWidget widget(grid, {kPitchPx, QStringLiteral("Origin (0,0)"), true});
    return showAndTime(&widget, t0);
}

double openLabelGridOnce()
{
    const std::int64_t t0 = nowNs();
    LabelGrid grid;
    grid.setAll(QApplication::palette().color(QPalette::Window));
    return showAndTime(grid.window(), t0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);

    KeptEditor kept;
    const auto opened =
        timeRunsInterleaved({openPaintedGridOnce, [&kept] { return kept.open(); }, openLabelGridOnce});
    const std::vector<double>& openGrid = opened[0];
    const std::vector<double>& openPel = opened[1];
    const std::vector<double>& openRef = opened[2];

    // Full repaint after "Clear All" on a filled grid.
    Common common;
    common.ImageBlockMode = true;
    SilentDialogs dialogs;
    FrmExternalImage editor(common, dialogs);
    (void)showAndTime(&editor, nowNs(), [&editor] { editor.CmdSet_Click(); });
    PaintProbe gridShown(editor.gridWidget());
    LabelGrid labels;
    (void)showAndTime(labels.window(), nowNs());
    // The last label is the last one painted.
    PaintProbe labelsShown(labels.window()->findChildren<QLabel*>().constLast());
    const QColor clear = QApplication::palette().color(QPalette::Window);
    const auto repainted = timeRunsInterleaved({[&] {
                                                    editor.grid().fillAll();
                                                    editor.gridWidget()->repaint();
                                                    gridShown.arm();
                                                    const std::int64_t t0 = nowNs();
                                                    editor.CmdClear_Click();
                                                    (void)gridShown.wait();
                                                    return static_cast<double>(gridShown.shownAtNs() - t0);
                                                },
                                                [&] {
                                                    labels.setAll(Qt::black);
                                                    labels.window()->repaint();
                                                    labelsShown.arm();
                                                    const std::int64_t t0 = nowNs();
                                                    labels.setAll(clear);
                                                    (void)labelsShown.wait();
                                                    return static_cast<double>(labelsShown.shownAtNs() - t0);
                                                }});
    const std::vector<double>& repaintPel = repainted[0];
    const std::vector<double>& repaintRef = repainted[1];

    const auto row = [](const QString& figure, const std::vector<double>& pel,
                        const std::vector<double>& ref) {
        const double p = median(pel);
        const double r = median(ref);
        const double ratio = r > 0 ? p / r : 0;
        printRow(figure, formatMs(p), formatMs(r) + QStringLiteral(" 1600 labels"), formatRatio(ratio),
                 QStringLiteral("< 20 ms, <= 0.1x"), p / 1e6 < kTargetMs && ratio <= kTargetRatio);
        return r > 0 && p > 0 ? r / p : 0;
    };
    const double gridSpeedUp =
        row(QStringLiteral("Dot grid 40 X 40 alone: build, show, first paint, median"), openGrid, openRef);
    // The reference here lacks the editor's other controls, so the ratio is the editor's worst case.
    const double openSpeedUp =
        row(QStringLiteral("Image editor: open, Set 40 X 40, first paint, median"), openPel, openRef);
    const double repaintSpeedUp =
        row(QStringLiteral("Image editor: Clear All and full grid repaint, median"), repaintPel, repaintRef);
    printNote(
        QStringLiteral(
            "Dot grid (%7): %1 runs each after %2 warm-up, alternating, timed until on screen; against 1600 "
            "labels the painted grid opens %3 times faster, the whole editor (window, "
            "boxes, buttons and grid, kept between openings) %4 times faster, and a full repaint is %5 times "
            "faster; slowest editor opening %6, the first one (window built) %8.")
            .arg(kRuns)
            .arg(kWarmUpRuns)
            .arg(gridSpeedUp, 0, 'f', 1)
            .arg(openSpeedUp, 0, 'f', 1)
            .arg(repaintSpeedUp, 0, 'f', 1)
            .arg(formatMs(percentile(openPel, 1.0)))
            .arg(BenchApplication::platform())
            .arg(formatMs(kept.firstNs())));
    return 0;
}
