/*
 * An abstract clock for the current local time; RelojSistema reads the system clock, and hoy()
 * takes its date from ahora().
 */
#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

class Reloj {
public:
    virtual ~Reloj() = default;
    virtual QDateTime ahora() const = 0;
    QDate hoy() const { return ahora().date(); }
};

class RelojSistema final : public Reloj {
public:
    QDateTime ahora() const override { return QDateTime::currentDateTime(); }
};

} // namespace platform
