// One running copy of a program per user. The first copy to start takes a
// lock file and listens on a local socket, both named after the program; a
// later start finds the lock taken, asks the running copy through the socket
// to bring its window to the front, and ends without showing anything.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace instance {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Takes the lock for `name` at once. Both files live in the user's
    // runtime folder, so the copies of different users never meet.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the running copy: it holds the lock, or the
    // lock could not be made at all (then the program runs unprotected).
    bool isFirst() const { return first_; }

    // For a later start: asks the running copy to show its window. True once
    // it has confirmed; false when it did not answer within the time.
    bool askRunningInstance(int timeoutMs = 5000);

signals:
    // The running copy has been asked to show its window.
    void activationRequested();

private:
    void listen();
    void serve(QLocalSocket* socket);

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    bool first_ = true;
};

}  // namespace instance
