#include "survey/Campana.h"

#include "evaluation/Evaluacion.h"
#include "scope/Territorio.h"
#include "survey/ListasEncuesta.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace campana {

namespace {

const QChar kSeparador = QLatin1Char(';');

enum class Tipo { Texto, Decimal, Entero, Lista, Comuna, Pavimento, Locomocion };

struct Columna {
    const char* nombre;
    Tipo tipo;
    const QStringList* entradas = nullptr; // for lists
    bool noCero = false;
};

const QList<Columna>& definicion() {
    static const QList<Columna> d{
        {"idOficial", Tipo::Comuna},
        {"Localidad", Tipo::Texto},
        {"CalleCalz", Tipo::Texto},
        {"IdentifCalz", Tipo::Lista, &encuesta::kCalzadas},
        {"InicioTramo", Tipo::Texto},
        {"FinTramo", Tipo::Texto},
        {"LargTramo", Tipo::Decimal, nullptr, true},
        {"AnchoTramo", Tipo::Decimal, nullptr, true},
        {"NoPistas", Tipo::Lista, &encuesta::kPistas},
        {"TipoPav", Tipo::Pavimento},
        {"EstadoPav", Tipo::Lista, &encuesta::kEstadosPavimento},
        {"GrieFisu", Tipo::Entero},
        {"ReempLosas", Tipo::Entero},
        {"NoLosas", Tipo::Entero},
        {"AnchoLosas", Tipo::Decimal},
        {"LargoLosas", Tipo::Decimal},
        {"EstadoSellos", Tipo::Lista, &encuesta::kEstadosSello},
        {"baches", Tipo::Lista, &encuesta::kBaches},
        {"Grietas", Tipo::Lista, &encuesta::kGrietas},
        {"Desprendim", Tipo::Lista, &encuesta::kGrietas},
        {"Ahuellam", Tipo::Lista, &encuesta::kAhuellamientos},
        {"Rugosidad", Tipo::Lista, &encuesta::kRugosidades},
        {"VLfp", Tipo::Entero},
        {"BUfp", Tipo::Entero},
        {"C2Efp", Tipo::Entero},
        {"C+2Efp", Tipo::Entero},
        {"VLpp", Tipo::Entero},
        {"BUpp", Tipo::Entero},
        {"C2Epp", Tipo::Entero},
        {"C+2Epp", Tipo::Entero},
        {"LocColect", Tipo::Locomocion},
    };
    return d;
}

// Digits with optional points between thousands, then an optional comma and decimals.
const QRegularExpression kNumero(QStringLiteral(R"(^(\d{1,3}(\.\d{3})+|\d+)(,(\d*))?$)"));

// The number of a cell, or a reason why it is not one of the field's kind.
std::optional<double> leerNumero(const QString& texto, Tipo tipo, QString* motivo) {
    const QRegularExpressionMatch m = kNumero.match(texto);
    if (!m.hasMatch()) {
        *motivo = texto.isEmpty() ? QStringLiteral("falta el valor")
                                  : QStringLiteral("«%1» no es un número válido").arg(texto);
        return std::nullopt;
    }
    const QString decimales = m.captured(4);
    if (tipo == Tipo::Entero && m.hasCaptured(3)) {
        *motivo = QStringLiteral("«%1» debe ser un número entero").arg(texto);
        return std::nullopt;
    }
    if (decimales.size() > 1) {
        *motivo = QStringLiteral("«%1» tiene más de un decimal").arg(texto);
        return std::nullopt;
    }
    QString normal = m.captured(1);
    normal.remove(QLatin1Char('.'));
    if (!decimales.isEmpty())
        normal += QLatin1Char('.') + decimales;
    return normal.toDouble();
}

// The list entry matching the cell without regard to case, or empty.
QString entradaDeLista(const QStringList& entradas, const QString& texto) {
    for (const QString& e : entradas)
        if (e.compare(texto, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

QString textoLibre(QString texto) {
    // As the form leaves a free-text field: apostrophe typed as double quote, upper case.
    return texto.replace(QLatin1Char('\''), QLatin1Char('"')).toUpper();
}

void asignar(RegistroEncuesta& r, const QString& columna, const QString& texto, double numero) {
    static const QHash<QString, std::function<void(RegistroEncuesta&, const QString&, double)>>
        destino{
            {"idOficial", [](auto& r, auto& t, double) { r.idOficial = t; }},
            {"Localidad", [](auto& r, auto& t, double) { r.localidad = textoLibre(t); }},
            {"CalleCalz", [](auto& r, auto& t, double) { r.calleCalz = textoLibre(t); }},
            {"IdentifCalz", [](auto& r, auto& t, double) { r.identifCalz = t; }},
            {"InicioTramo", [](auto& r, auto& t, double) { r.inicioTramo = textoLibre(t); }},
            {"FinTramo", [](auto& r, auto& t, double) { r.finTramo = textoLibre(t); }},
            {"LargTramo", [](auto& r, auto&, double n) { r.largTramo = n; }},
            {"AnchoTramo", [](auto& r, auto&, double n) { r.anchoTramo = n; }},
            {"NoPistas", [](auto& r, auto&, double n) { r.noPistas = n; }},
            {"TipoPav",
             [](auto& r, auto& t, double) { r.hormigon = t == QStringLiteral("HORMIGÓN"); }},
            {"EstadoPav", [](auto& r, auto& t, double) { r.estadoPav = t; }},
            {"GrieFisu", [](auto& r, auto&, double n) { r.grieFisu = n; }},
            {"ReempLosas", [](auto& r, auto&, double n) { r.reempLosas = n; }},
            {"NoLosas", [](auto& r, auto&, double n) { r.noLosas = n; }},
            {"AnchoLosas", [](auto& r, auto&, double n) { r.anchoLosas = n; }},
            {"LargoLosas", [](auto& r, auto&, double n) { r.largoLosas = n; }},
            {"EstadoSellos", [](auto& r, auto& t, double) { r.estadoSellos = t; }},
            {"baches", [](auto& r, auto&, double n) { r.baches = n; }},
            {"Grietas", [](auto& r, auto&, double n) { r.grietas = n; }},
            {"Desprendim", [](auto& r, auto&, double n) { r.desprendim = n; }},
            {"Ahuellam",
             [](auto& r, auto& t, double) {
                 r.ahuellam = t;
                 r.coefAhuellamiento =
                     encuesta::coeficienteAhuellamiento(encuesta::kAhuellamientos.indexOf(t));
             }},
            {"Rugosidad",
             [](auto& r, auto& t, double) {
                 r.rugosidad = t;
                 r.claseRugosidad = encuesta::claseRugosidad(encuesta::kRugosidades.indexOf(t));
             }},
            {"VLfp", [](auto& r, auto&, double n) { r.vlFp = n; }},
            {"BUfp", [](auto& r, auto&, double n) { r.buFp = n; }},
            {"C2Efp", [](auto& r, auto&, double n) { r.c2eFp = n; }},
            {"C+2Efp", [](auto& r, auto&, double n) { r.cMas2eFp = n; }},
            {"VLpp", [](auto& r, auto&, double n) { r.vlPp = n; }},
            {"BUpp", [](auto& r, auto&, double n) { r.buPp = n; }},
            {"C2Epp", [](auto& r, auto&, double n) { r.c2ePp = n; }},
            {"C+2Epp", [](auto& r, auto&, double n) { r.cMas2ePp = n; }},
            {"LocColect",
             [](auto& r, auto& t, double) { r.locColect = t == QStringLiteral("Si"); }},
        };
    destino.value(columna)(r, texto, numero);
}

QSet<QString> codigosDeComunas() {
    QSet<QString> codigos;
    for (const QString& c : scope::codigosComunas())
        codigos.insert(c);
    return codigos;
}

} // namespace

QString Problema::texto() const {
    return QStringLiteral("línea %1, columna %2: %3").arg(linea).arg(columna, motivo);
}

const QStringList& columnas() {
    static const QStringList nombres = [] {
        QStringList n;
        for (const Columna& c : definicion())
            n << QLatin1String(c.nombre);
        return n;
    }();
    return nombres;
}

QStringList dividirLinea(const QString& linea) {
    QStringList campos;
    QString actual;
    bool entreComillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea.at(i);
        if (entreComillas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linea.size() && linea.at(i + 1) == QLatin1Char('"')) {
                    actual += c;
                    ++i;
                } else {
                    entreComillas = false;
                }
            } else {
                actual += c;
            }
        } else if (c == QLatin1Char('"')) {
            entreComillas = true;
        } else if (c == kSeparador) {
            campos << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    campos << actual;
    return campos;
}

QString unirLinea(const QStringList& campos) {
    QStringList salida;
    for (QString c : campos) {
        if (c.contains(kSeparador) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n')))
            c = QLatin1Char('"') + c.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                QLatin1Char('"');
        salida << c;
    }
    return salida.join(kSeparador);
}

Lectura leer(const QByteArray& contenido) {
    Lectura r;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(contenido);
    if (utf8.hasError()) {
        r.problemas << Problema{0, QStringLiteral("-"),
                                QStringLiteral("el archivo no está en UTF-8")};
        return r;
    }
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    if (lineas.isEmpty() || lineas.first().trimmed().isEmpty()) {
        r.problemas << Problema{1, QStringLiteral("-"), QStringLiteral("falta el encabezado")};
        return r;
    }

    // Header: every column once, in any order.
    QString cabecera = lineas.first();
    if (cabecera.endsWith(QLatin1Char('\r')))
        cabecera.chop(1);
    const QStringList nombres = dividirLinea(cabecera);
    QList<int> posicion; // position in the file of each defined column
    for (const Columna& c : definicion()) {
        int encontrada = -1;
        for (int i = 0; i < nombres.size(); ++i)
            if (nombres.at(i).trimmed().compare(QLatin1String(c.nombre), Qt::CaseInsensitive) == 0)
                encontrada = i;
        if (encontrada < 0)
            r.problemas << Problema{1, QLatin1String(c.nombre), QStringLiteral("falta la columna")};
        posicion << encontrada;
    }
    if (!r.problemas.isEmpty())
        return r;

    const QSet<QString> comunas = codigosDeComunas();
    for (int n = 1; n < lineas.size(); ++n) {
        QString linea = lineas.at(n);
        if (linea.endsWith(QLatin1Char('\r')))
            linea.chop(1);
        if (linea.trimmed().isEmpty())
            continue;
        const int numeroLinea = n + 1;
        const QStringList celdas = dividirLinea(linea);
        Seccion s{numeroLinea, {}};
        bool valida = true;
        const auto problema = [&](const char* columna, const QString& motivo) {
            r.problemas << Problema{numeroLinea, QLatin1String(columna), motivo};
            valida = false;
        };
        for (int i = 0; i < definicion().size(); ++i) {
            const Columna& c = definicion().at(i);
            const QString celda = celdas.value(posicion.at(i)).trimmed();
            QString valor = celda;
            double numero = 0;
            QString motivo;
            switch (c.tipo) {
            case Tipo::Texto:
                break;
            case Tipo::Decimal:
            case Tipo::Entero:
                if (const auto v = leerNumero(celda, c.tipo, &motivo))
                    numero = *v;
                else
                    problema(c.nombre, motivo);
                if (motivo.isEmpty() && c.noCero && numero == 0)
                    problema(c.nombre, QStringLiteral("no se acepta 0"));
                break;
            case Tipo::Lista:
                valor = entradaDeLista(*c.entradas, celda);
                if (valor.isEmpty())
                    problema(c.nombre, QStringLiteral("«%1» no es una entrada de la lista (%2)")
                                           .arg(celda, c.entradas->join(QStringLiteral(", "))));
                else
                    numero = valor.toDouble();
                break;
            case Tipo::Comuna:
                if (!comunas.contains(celda))
                    problema(c.nombre,
                             QStringLiteral("«%1» no es el código de una comuna").arg(celda));
                break;
            case Tipo::Pavimento:
                valor =
                    entradaDeLista({QStringLiteral("HORMIGÓN"), QStringLiteral("ASFALTO")}, celda);
                if (valor.isEmpty())
                    problema(c.nombre,
                             QStringLiteral("«%1» debe ser HORMIGÓN o ASFALTO").arg(celda));
                break;
            case Tipo::Locomocion:
                valor = entradaDeLista(encuesta::kLocomocion, celda);
                if (valor.isEmpty())
                    problema(c.nombre, QStringLiteral("«%1» debe ser Si o No").arg(celda));
                break;
            }
            if (valida)
                asignar(s.registro, QLatin1String(c.nombre), valor, numero);
        }
        if (valida && s.registro.hormigon) {
            const RegistroEncuesta& e = s.registro;
            for (const auto& [columna, valor] :
                 {std::pair{"NoLosas", e.noLosas}, std::pair{"AnchoLosas", e.anchoLosas},
                  std::pair{"LargoLosas", e.largoLosas}})
                if (valor == 0)
                    problema(columna, QStringLiteral("no se acepta 0 en un pavimento de hormigón"));
        }
        if (valida) {
            // What the evaluation itself cannot work with (slab data of concrete, traffic).
            const QString motivo = evaluation::verificarEntradas(s.registro);
            if (!motivo.isEmpty())
                problema("-", motivo);
        }
        if (valida)
            r.secciones << s;
    }
    return r;
}

} // namespace campana
