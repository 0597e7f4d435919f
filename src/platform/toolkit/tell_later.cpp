// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/tell_later.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>

#include "platform/toolkit/application.h"
#include "platform/toolkit/handler.h"
#include "platform/toolkit/services.h"

namespace lumiver {

namespace {

// While a handler runs (a message box of its own may be up), the messages
// wait and are tried again a few times a second.
constexpr int kRetryMs = 100;

class LaterMessages final : public QObject {
public:
    explicit LaterMessages(QObject* parent) : QObject(parent) {
        retry_.setInterval(kRetryMs);
        retry_.setTimerType(Qt::CoarseTimer);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { showPending(); });
    }

    void add(const QString& text) {
        pending_.push_back(text);
        // From the event loop, not from inside whatever called.
        QMetaObject::invokeMethod(
            this, [this] { showPending(); }, Qt::QueuedConnection);
    }

private:
    void showPending() {
        while (!pending_.empty() && !showing_ && Application::handlerDepth() == 0 &&
               !Application::hasEnded()) {
            const QString text = pending_.front();
            pending_.pop_front();
            showing_ = true;
            dispatch([text] { services().messageBox(text); });
            showing_ = false;
        }
        if (Application::hasEnded())
            pending_.clear();
        if (pending_.empty())
            retry_.stop();
        else if (!retry_.isActive())
            retry_.start();
    }

    QTimer retry_;
    std::deque<QString> pending_;
    bool showing_ = false;
};

QPointer<LaterMessages> later;

} // namespace

void tellLater(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [text] { tellLater(text); }, Qt::QueuedConnection);
        return;
    }
    if (!later)
        later = new LaterMessages(app);
    later->add(text);
}

} // namespace lumiver
