#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace core {

// The one error type of the program. It carries the message text that the operator sees and the
// name of the error's class, which the fatal-error box shows at start-up.
class Exception : public std::exception {
public:
    explicit Exception(QString message, QString className = QStringLiteral("Exception"));

    const QString& Message() const noexcept { return message_; }
    const QString& ClassName() const noexcept { return className_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QString className_;
    QByteArray utf8_;
};

} // namespace core
