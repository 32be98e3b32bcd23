// SIGTERM and SIGINT delivered as a Qt signal on the UI thread, so that
// they run the same shut-down as closing the main window.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvex::app {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    void terminationRequested();

  private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvex::app
