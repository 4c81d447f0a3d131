#pragma once

#include <QDate>
#include <QString>

// The survey record of one road section, as read from the form (or from a campaign file).
// Field names follow the InformacionTerreno columns.
struct RegistroEncuesta {
    QString idOficial; // commune code
    QString localidad;
    QString calleCalz;
    QString identifCalz = QStringLiteral("ÚNICA");
    QString inicioTramo;
    QString finTramo;
    double largTramo = 0;
    double anchoTramo = 0;
    double noPistas = 2;
    bool hormigon = true; // TipoPav: "HORMIGÓN" when true, "ASFALTO" otherwise
    QString estadoPav = QStringLiteral("REGULAR");
    // Concrete survey.
    double grieFisu = 0;
    double reempLosas = 0;
    double noLosas = 0;
    double anchoLosas = 0;
    double largoLosas = 0;
    QString estadoSellos = QStringLiteral("REGULAR");
    // Asphalt survey (percentages).
    double baches = 0;
    double grietas = 0;
    double desprendim = 0;
    QString ahuellam = QStringLiteral("5,1 a 10 mm");
    QString rugosidad = QStringLiteral("3 Medianamente Rugoso");
    // Traffic counts: off-peak (fp) and peak (pp) hour.
    double vlFp = 0, buFp = 0, c2eFp = 0, cMas2eFp = 0;
    double vlPp = 0, buPp = 0, c2ePp = 0, cMas2ePp = 0;
    bool locColect = true;

    // Derived by the lists: rugosity class 1..5 (position in the list) and rutting coefficient.
    unsigned char claseRugosidad = 3;
    float coefAhuellamiento = 2.0f;

    // The inspection this survey is: its application year and the day it was made. Unset (0,
    // invalid) the save takes the day of the save and that day's year.
    int anoPostulacion = 0;
    QDate fechaInspeccion;

    bool operator==(const RegistroEncuesta&) const = default;

    QString tipoPav() const {
        return hormigon ? QStringLiteral("HORMIGÓN") : QStringLiteral("ASFALTO");
    }
};
