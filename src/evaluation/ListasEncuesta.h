#pragma once

#include <QStringList>

// Entries of the survey form's pick lists, shared by the form and the campaign file, and the
// values the evaluation derives from them.
namespace encuesta {

inline const QStringList kCalzadas{QStringLiteral("ÚNICA"), QStringLiteral("NORTE"),
                                   QStringLiteral("SUR"), QStringLiteral("ORIENTE"),
                                   QStringLiteral("PONIENTE")};
inline const QStringList kPistas{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("5")};
inline const QStringList kEstadosPavimento{QStringLiteral("BUENO"), QStringLiteral("REGULAR BUENO"),
                                           QStringLiteral("REGULAR"),
                                           QStringLiteral("REGULAR MALO"), QStringLiteral("MALO")};
inline const QStringList kEstadosSello{QStringLiteral("BUENO"), QStringLiteral("REGULAR"),
                                       QStringLiteral("MALO")};
inline const QStringList kBaches{QStringLiteral("0"),  QStringLiteral("2"),  QStringLiteral("4"),
                                 QStringLiteral("5"),  QStringLiteral("10"), QStringLiteral("15"),
                                 QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("33"),
                                 QStringLiteral("50"), QStringLiteral("100")};
// Grietas and Desprendim share this list.
inline const QStringList kGrietas{QStringLiteral("0"),  QStringLiteral("5"),  QStringLiteral("10"),
                                  QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("33"),
                                  QStringLiteral("50"), QStringLiteral("100")};
inline const QStringList kAhuellamientos{QStringLiteral("< 1 mm"), QStringLiteral("1,1 a 5 mm"),
                                         QStringLiteral("5,1 a 10 mm"),
                                         QStringLiteral("10,1 a 25 mm"), QStringLiteral("> 25 mm")};
inline const QStringList kRugosidades{
    QStringLiteral("1 Perfectamente Liso"), QStringLiteral("2 Algo Rugoso"),
    QStringLiteral("3 Medianamente Rugoso"), QStringLiteral("4 Rugosidad Alta"),
    QStringLiteral("5 Muy Deformado")};
inline const QStringList kLocomocion{QStringLiteral("Si"), QStringLiteral("No")};
// TipoPav as stored; the form chooses it with two option buttons.
inline const QStringList kPavimentos{QStringLiteral("HORMIGÓN"), QStringLiteral("ASFALTO")};

// Rutting coefficient of each kAhuellamientos entry: 1.0, 1.5, 2.0, 2.5, 3.0.
inline float coeficienteAhuellamiento(int posicion) {
    return 1.0f + 0.5f * float(posicion);
}

// Rugosity class: the entry's position counted from 1.
inline unsigned char claseRugosidad(int posicion) {
    return static_cast<unsigned char>(posicion + 1);
}

} // namespace encuesta
