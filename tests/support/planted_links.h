// What another user sharing the data folder may plant there, as the tests
// run it: root gives files away (lchown, chown) to a user of its choosing.
// Each helper is false where this user cannot, and the test is skipped.
#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

inline constexpr uid_t kOtherUser = 65534;

// Makes `at` a link to `to` that another user owns.
inline bool plantOthersLink(const QString& to, const QString& at) {
    return QFile::link(to, at) && ::lchown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser) == 0;
}

// Makes the folder a shared one (mode 1777) that another user owns.
inline bool shareAsOthers(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    return ::chown(path.constData(), kOtherUser, kOtherUser) == 0 && ::chmod(path.constData(), 01777) == 0;
}

}  // namespace test_support
