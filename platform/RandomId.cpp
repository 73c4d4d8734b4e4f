#include "platform/RandomId.h"

#include <QTime>

#include <random>

namespace orvane {

int NewRandomId()
{
    static std::mt19937 generator{std::random_device{}()};
    const QTime now = QTime::currentTime();
    const int random = int(generator() % 100);
    return random + now.msec() * 234 + now.hour() * 100 + now.minute() + now.second() * 24;
}

} // namespace orvane
