#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace core {

// The one error type of the program. It carries the message text that the operator sees, the
// name of the error's class and the code address where it was made, which the fatal-error box
// shows at start-up.
class Exception : public std::exception {
public:
    // Not inlined, so that it notes the address of the code that makes the error.
    [[gnu::noinline]] explicit Exception(QString message,
                                         QString className = QStringLiteral("Exception"));

    const QString& Message() const noexcept { return message_; }
    const QString& ClassName() const noexcept { return className_; }
    const char* what() const noexcept override { return utf8_.constData(); }
    // The return address into the code that made the error.
    const void* Origin() const noexcept { return origin_; }

private:
    QString message_;
    QString className_;
    QByteArray utf8_;
    const void* origin_ = nullptr;
};

} // namespace core
