#pragma once
// The base of every error this program raises itself. Handlers let these
// travel to the one catch at the event boundary, which shows the message.
#include <QString>
#include <stdexcept>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

}  // namespace platform
