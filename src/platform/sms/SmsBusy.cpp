/*
 * Runs a job on its own thread while a nested event loop keeps the windows alive, then rethrows in
 * the caller what the job threw.
 */
#include "platform/sms/SmsBusy.h"

#include "platform/EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace sms {

void runBusy(QWidget* parent, const std::function<void()>& work)
{
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    QDialog busy(parent, Qt::Dialog | Qt::FramelessWindowHint);
    busy.setObjectName(QStringLiteral("SmsBusy"));
    busy.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&busy);
    layout->addWidget(new QLabel(QStringLiteral("正在连接短信服务器，请稍候……"), &busy));
    auto* bar = new QProgressBar(&busy);
    bar->setRange(0, 0);
    layout->addWidget(bar);
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &busy, &QDialog::show);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    // A call that ends within 300 ms never shows the dialog, which avoids a flicker.
    later.start(300);
    // The loop lives on this thread, so quit arrives as a queued event: a thread ending between
    // this check and exec() still stops the loop.
    if (!thread->isFinished()) {
        const eventwait::Scope wait;
        loop.exec();
    }
    // Only after this may error be read and the locals that work uses go away.
    thread->wait();
    later.stop();
    busy.hide();
    QApplication::restoreOverrideCursor();
    if (error)
        std::rethrow_exception(error);
}

} // namespace sms
