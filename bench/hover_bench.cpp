// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse moves. The highlight: a move from one action label to the next, until
// the window has painted the change, against the same window in plain Qt
// whose labels swap their palettes on the move (plain_form.h). For
// reference, re-pointing and moves that change nothing, per second, against
// a bare QLabel with an empty mouse-move handler. And how many file system
// calls they make (none), counted with strace between marker calls.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <unistd.h>

#include "benches.h"
#include "plain_form.h"
#include "platform/toolkit/label.h"
#include "settle.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver::bench {

namespace {

// The floor: a label that takes mouse moves and does nothing with them.
class BareLabel : public QLabel {
public:
    explicit BareLabel(QWidget* parent) : QLabel("Launch", parent) { setMouseTracking(true); }

protected:
    void mouseMoveEvent(QMouseEvent*) override {}
};

// The floor's hover handler: the label under the pointer red, the one lit
// before black again, the information line's text; as a plain Qt program
// does it, by swapping the two labels' palettes.
class PaletteSwap : public QObject {
public:
    struct Lit {
        QLabel* label;
        QString text;
    };
    PaletteSwap(std::vector<Lit> labels, QLineEdit* info)
        : labels_(std::move(labels)), info_(info) {
        for (const Lit& l : labels_)
            l.label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseMove)
            return false;
        for (std::size_t i = 0; i < labels_.size(); ++i) {
            if (labels_[i].label != watched)
                continue;
            if (lit_ != i) {
                if (lit_ < labels_.size())
                    colour(labels_[lit_].label, Qt::black);
                colour(labels_[i].label, Qt::red);
                lit_ = i;
            }
            info_->setText(labels_[i].text);
        }
        return false;
    }

private:
    static void colour(QLabel* label, const QColor& c) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c);
        label->setPalette(p);
    }
    std::vector<Lit> labels_;
    QLineEdit* info_;
    std::size_t lit_ = std::size_t(-1);
};

// A move without buttons, delivered by Qt to the widget under the point.
void sendMove(QWidget* widget, QPoint local) {
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

struct Target {
    QPointer<QWidget> widget;
    QPoint local;
};

// The widget under each point of a grid over the window's client area, as
// the panels show them now.
std::vector<Target> targetsOver(QWidget* surface) {
    std::vector<Target> out;
    for (int y = 2; y < surface->height(); y += 7) {
        for (int x = 2; x < surface->width(); x += 7) {
            const QPoint p(x, y);
            QWidget* w = surface->childAt(p);
            if (!w)
                w = surface;
            out.push_back({w, w->mapFrom(surface, p)});
        }
    }
    return out;
}

// A point of the window's background, between the controls.
QPoint backgroundPoint(QWidget* surface) {
    for (int y = 2; y < surface->height(); ++y)
        for (int x = 2; x < surface->width(); ++x)
            if (!surface->childAt(x, y))
                return {x, y};
    return {};
}

// Events per second over `events` calls of `one(i)`.
double rate(int events, const std::function<void(int)>& one) {
    const std::int64_t start = nowNs();
    for (int i = 0; i < events; ++i)
        one(i);
    const double seconds = double(nowNs() - start) / 1e9;
    // Posted repaints, outside the timing.
    QCoreApplication::processEvents();
    return events / seconds;
}

void mark(const char* name) {
    // A path no one has: strace logs the call, the file system is not touched.
    const std::string path = std::string("/lumiver-bench-mark-") + name;
    (void)::access(path.c_str(), F_OK);
}

constexpr int kRepointings = 10000;
constexpr int kMoves = 100000;

struct SyscallCounts {
    long repoint = -1, moves = -1;
    std::string seen; // the first few calls counted
};

SyscallCounts countFileCalls(const std::string& log) {
    QFile f(QString::fromStdString(log));
    SyscallCounts c;
    if (!f.open(QIODevice::ReadOnly))
        return c;
    long* counting = nullptr;
    int shown = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        const qsizetype at = line.indexOf("/lumiver-bench-mark-");
        if (at >= 0) {
            const QByteArray name = line.mid(at + 20, line.indexOf('"', at) - at - 20);
            long* section = name.startsWith("repoint") ? &c.repoint : &c.moves;
            if (name.endsWith("-start")) {
                counting = section;
                if (*counting < 0)
                    *counting = 0;
            } else {
                counting = nullptr;
            }
            continue;
        }
        // A call strace shows in two pieces counts once.
        if (!counting || line.contains("resumed>") || line.trimmed().isEmpty())
            continue;
        ++*counting;
        if (shown++ < 3)
            c.seen += line.trimmed().toStdString() + "; ";
    }
    return c;
}

QString qpath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Moves from Label1 to Label4 and back, each timed until the window has
// painted the new highlight; against the same window in plain Qt.
void benchHighlight(Report& report, const Context& ctx, Form1& form) {
    const char* kHighlight = "highlight change: label to label, repainted";
    if (!hoverBuilt(form)) {
        report.notBuilt(kHighlight, "<= 1.3");
        return;
    }
    PlainForm plain =
        buildPlainForm(readDescription(qpath(ctx.formDescription)), PlainLists::Views);
    plain.window->show();
    (void)QTest::qWaitForWindowExposed(plain.window);
    QWidget* client = plain.window->centralWidget();
    auto plainAt = [&](const Control& c) {
        return client->childAt(c.widget()->geometry().center());
    };

    // The labels that light up, with the text Lumiver's information line
    // shows for each.
    form.Picture1.setVisible(false);
    std::vector<PaletteSwap::Lit> lits;
    for (const Label* label : {&form.Label1, &form.Label4, &form.Label2, &form.Label6, &form.Label7,
                               &form.Label3, &form.Label8, &form.Label9, &form.Label10}) {
        auto* plainLabel = qobject_cast<QLabel*>(plainAt(*label));
        if (!plainLabel)
            throw std::runtime_error("the plain window has no label where Lumiver has one");
        sendMove(label->widget(), label->widget()->rect().center());
        lits.push_back({plainLabel, form.Text2.text()});
    }
    auto* info = qobject_cast<QLineEdit*>(plainAt(form.Text2));
    if (!info)
        throw std::runtime_error("the plain window has no information line");
    PaletteSwap swap(lits, info);
    const PaintCount lumiverPaints(form.topLevel());
    const PaintCount floorPaints(plain.window);
    form.topLevel()->activateWindow();
    (void)QTest::qWaitForWindowActive(form.topLevel());
    settle(lumiverPaints);
    settle(floorPaints);

    const int changes = ctx.quick ? 100 : 400;
    auto moves = [&](QWidget* a, QWidget* b, const PaintCount& paints) {
        return [&, a, b] {
            double total = 0;
            for (int i = 0; i < changes; ++i) {
                QWidget* to = i % 2 ? b : a;
                const std::int64_t start = nowNs();
                sendMove(to, to->rect().center());
                const std::int64_t painted = settle(paints);
                if (!painted)
                    throw std::runtime_error("a highlight change painted nothing");
                total += double(painted - start);
            }
            return total / changes;
        };
    };
    const Paired p = alternate(ctx.quick ? 3 : 9,
                               moves(form.Label1.widget(), form.Label4.widget(), lumiverPaints),
                               moves(lits[0].label, lits[1].label, floorPaints));
    const double l = p.lumiverMedian(), f = p.floorMedian();
    report.add({kHighlight, formatTime(l), formatTime(f), l / f, "<= 1.3", atMost(l / f, 1.3),
                "a move from Label1 to Label4 or back (QApplication::sendEvent) until the window "
                "has painted, median of " +
                    std::to_string(p.lumiver.size()) + " batches of " + std::to_string(changes) +
                    "; floor: the same window in plain Qt, two labels' palettes swapped and the "
                    "information line's text set"});
    delete plain.window;
}

} // namespace

bool hoverBuilt(const Form1& form) { return form.MouseMove && form.Label1.MouseMove; }

int syscallChild(Form1& form) {
    QWidget* surface = form.surface();
    form.Picture1.setVisible(false);
    const std::vector<Target> quick = targetsOver(surface);
    form.Picture1.setVisible(true);
    const std::vector<Target> copy = targetsOver(surface);
    form.Picture1.setVisible(false);
    QCoreApplication::processEvents();

    // Once over everything first: what happens only once is not per event.
    repoint(form);
    for (const auto* set : {&quick, &copy}) {
        form.Picture1.setVisible(set == &copy);
        for (const Target& t : *set)
            sendMove(t.widget, t.local);
        QCoreApplication::processEvents();
    }

    mark("repoint-start");
    for (int i = 0; i < kRepointings; ++i)
        repoint(form);
    mark("repoint-end");

    int moves = 0;
    for (const auto* set : {&quick, &copy}) {
        form.Picture1.setVisible(set == &copy);
        QCoreApplication::processEvents();
        mark("moves-start");
        for (int i = 0; i < kMoves / 2; ++i, ++moves) {
            const Target& t = (*set)[std::size_t(i) % set->size()];
            sendMove(t.widget, t.local);
        }
        mark("moves-end");
    }
    std::printf("repointings %d\nmoves %d\ntargets %zu\n", kRepointings, moves,
                quick.size() + copy.size());
    return 0;
}

void benchHover(Report& report, const Context& ctx, Form1& form) {
    const char* kRepoint = "re-pointing at the folder shown";
    const char* kBackground = "mouse move over the window background";
    const char* kLabel = "mouse move within an action label";
    const char* kRepointCalls = "file calls in 10,000 re-pointings";
    const char* kMoveCalls = "file calls in 100,000 moves over all controls";

    // The floor's window, the size of the main window.
    QWidget floorWindow;
    floorWindow.setFixedSize(form.surface()->size());
    BareLabel bare(&floorWindow);
    bare.setGeometry(form.Label1.widget()->geometry());
    floorWindow.show();
    (void)QTest::qWaitForWindowExposed(&floorWindow);
    form.Picture1.setVisible(false);
    // The pointer moves over the window in use, the active one.
    form.topLevel()->activateWindow();
    (void)QTest::qWaitForWindowActive(form.topLevel());
    QCoreApplication::processEvents();

    const int events = ctx.quick ? 5000 : 20000;
    const int rounds = ctx.quick ? 3 : 9;
    const QPoint onBare = bare.rect().center();
    auto floor = [&] {
        return 1e9 / rate(events, [&](int i) { sendMove(&bare, onBare + QPoint(i & 1, 0)); });
    };
    // Rates as time per event, so that the medians and the ratio read as costs.
    auto perEvent = [&](const std::function<void(int)>& one) {
        return [&, one] { return 1e9 / rate(events, one); };
    };
    auto addRate = [&](const char* figure, const Paired& p) {
        const double l = p.lumiverMedian(), f = p.floorMedian();
        report.add({figure,
                    formatRate(1e9 / l),
                    formatRate(1e9 / f),
                    l / f,
                    "-",
                    Row::Verdict::Shown,
                    {}});
    };

    benchHighlight(report, ctx, form);
    const Paired repointing = alternate(rounds, perEvent([&](int) { repoint(form); }), floor);
    addRate(kRepoint, repointing);
    report.lastNote("repoint(form) at Dir1's folder; moves 1 px, nothing changes; median of " +
                    std::to_string(rounds) + " batches of " + std::to_string(events) +
                    " each; floor: a bare QLabel with an empty mouse-move handler");

    if (!hoverBuilt(form)) {
        report.notBuilt(kBackground, "-");
        report.notBuilt(kLabel, "-");
    } else {
        QWidget* surface = form.surface();
        const QPoint background = backgroundPoint(surface);
        addRate(kBackground, alternate(rounds, perEvent([&](int i) {
                                           sendMove(surface, background + QPoint(0, i & 1));
                                       }),
                                       floor));
        QWidget* label = form.Label1.widget();
        const QPoint onLabel = label->rect().center();
        addRate(kLabel, alternate(rounds, perEvent([&](int i) {
                                      sendMove(label, onLabel + QPoint(i & 1, 0));
                                  }),
                                  floor));
    }
    floorWindow.hide();

    // File system calls, in a child of our own under strace.
    if (runChild({"strace", "-V"}).status != 0) {
        Row missing{kRepointCalls, "n/a (strace not installed)", "-", {}, "0", {}, {}};
        report.add(missing);
        missing.figure = kMoveCalls;
        report.add(missing);
        return;
    }
    const std::string game = ctx.workDir + "/syscalls-game";
    makeFolder(game);
    for (const char* name : {"castle1.j2l", "castle2.j2l", "boss1.j2b", "castle1.j2t"})
        writeFile(game + "/" + name, "x");
    const std::string log = ctx.workDir + "/strace.log";
    const ChildRun run = runChild({"strace", "-f", "-qq", "-e", "trace=%file,getdents64", "-o", log,
                                   ctx.binDir + "/lumiver-bench", "--syscalls-child"},
                                  {"QT_QPA_PLATFORM=offscreen"}, game, ctx.errorLog);
    const SyscallCounts counts = countFileCalls(log);
    if (run.status != 0 || counts.repoint < 0 || counts.moves < 0)
        throw std::runtime_error("the strace run failed (see " + ctx.errorLog + ")");
    const auto kv = keyValues(run.out);
    Row calls{kRepointCalls,
              formatCount(double(counts.repoint)),
              "-",
              {},
              "0",
              counts.repoint == 0 ? Row::Verdict::Met : Row::Verdict::Missed,
              {}};
    if (!counts.seen.empty())
        calls.note = "first calls seen: " + counts.seen;
    report.add(calls);
    if (!hoverBuilt(form)) {
        report.notBuilt(kMoveCalls, "0");
        return;
    }
    Row moves{kMoveCalls,
              formatCount(double(counts.moves)),
              "-",
              {},
              "0",
              counts.moves == 0 ? Row::Verdict::Met : Row::Verdict::Missed,
              "strace -f -e trace=%file,getdents64 between marker calls; sendEvent to the widget "
              "under each of " +
                  kv.at("targets") + " points, both panels"};
    report.add(moves);
}

} // namespace lumiver::bench
