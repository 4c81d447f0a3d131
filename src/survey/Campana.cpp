#include "survey/Campana.h"

#include "evaluation/ColumnasEncuesta.h"
#include "evaluation/Entradas.h"
#include "evaluation/Evaluacion.h"
#include "fields/TextoNumero.h"
#include "scope/Territorio.h"
#include "survey/Guardado.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace campana {

namespace {

using evaluation::ColumnaEncuesta;
using evaluation::columnasEncuesta;
using evaluation::TipoColumna;
using survey::GuardadoLote;
using survey::kColumnasCantidades;
using survey::SeccionEvaluada;
using survey::ValoresGuardados;
using survey::valoresGuardados;

const QChar kSeparador = QLatin1Char(';');

// Digits with optional points between thousands, then an optional comma and decimals.
const QRegularExpression kNumero(QStringLiteral(R"(^(\d{1,3}(\.\d{3})+|\d+)(,(\d*))?$)"));

// The number of a cell, or a reason why it is not one of the field's kind.
std::optional<double> leerNumero(const QString& texto, TipoColumna tipo, QString* motivo) {
    const QRegularExpressionMatch m = kNumero.match(texto);
    if (!m.hasMatch()) {
        *motivo = texto.isEmpty() ? QStringLiteral("falta el valor")
                                  : QStringLiteral("«%1» no es un número válido").arg(texto);
        return std::nullopt;
    }
    const QString decimales = m.captured(4);
    if (tipo == TipoColumna::Entero && m.hasCaptured(3)) {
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

// Why a cell is not an entry of its list; a choice of two is named in full.
QString noEsDeLaLista(const QStringList& entradas, const QString& celda) {
    if (entradas.size() == 2)
        return QStringLiteral("«%1» debe ser %2 o %3")
            .arg(celda, entradas.first(), entradas.last());
    return QStringLiteral("«%1» no es una entrada de la lista (%2)")
        .arg(celda, entradas.join(QStringLiteral(", ")));
}

QString textoLibre(QString texto) {
    // As the form leaves a free-text field: apostrophe typed as double quote, upper case.
    return texto.replace(QLatin1Char('\''), QLatin1Char('"')).toUpper();
}

QSet<QString> codigosDeComunas(const QSqlDatabase& bd) {
    QSet<QString> codigos;
    for (const QString& c : scope::codigosComunas(bd))
        codigos.insert(c);
    return codigos;
}

QString numero(double v) {
    return fields::textoPlano(v);
}
QString numero(const std::optional<double>& v) {
    return v ? fields::textoPlano(*v) : QString();
}

QStringList cabecera(bool guardar) {
    QStringList c{
        QStringLiteral("linea"),       QStringLiteral("IndiceGr"),    QStringLiteral("C1"),
        QStringLiteral("C2"),          QStringLiteral("C3"),          QStringLiteral("P"),
        QStringLiteral("TMDA"),        QStringLiteral("VP"),          QStringLiteral("CasoTipo"),
        QStringLiteral("PolSugerida"), QStringLiteral("ReferidoPol"), QStringLiteral("BNA"),
        QStringLiteral("BC"),          QStringLiteral("TIR")};
    c << kColumnasCantidades;
    c << QStringLiteral("Presupuesto") << QStringLiteral("CostosUnitarios");
    if (guardar)
        c << QStringLiteral("idProyecto");
    return c;
}

QStringList fila(int linea, const evaluation::Resultado& r) {
    const ValoresGuardados v = valoresGuardados(r);
    if (!v.error.isEmpty())
        return {};
    QStringList f{QString::number(linea), numero(v.indiceGr), numero(v.c1),
                  numero(v.c2),           numero(v.c3),       numero(v.p),
                  numero(v.tmda),         numero(v.vp),       r.casoTipo,
                  r.polSugerida,          r.referidoPol,      numero(v.bna),
                  numero(v.bc),           numero(v.tir)};
    for (const QString& columna : kColumnasCantidades)
        f << numero(v.cantidad(columna));
    f << numero(v.presupuesto) << r.nivelCostos;
    return f;
}

} // namespace

QString Problema::texto() const {
    return QStringLiteral("línea %1, columna %2: %3").arg(linea).arg(columna, motivo);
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

Lectura leer(const QByteArray& contenido, const QSqlDatabase& bd) {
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
    for (const ColumnaEncuesta& c : columnasEncuesta()) {
        int encontrada = -1;
        for (int i = 0; i < nombres.size(); ++i)
            if (nombres.at(i).trimmed().compare(c.nombre, Qt::CaseInsensitive) == 0)
                encontrada = i;
        if (encontrada < 0)
            r.problemas << Problema{1, c.nombre, QStringLiteral("falta la columna")};
        posicion << encontrada;
    }
    if (!r.problemas.isEmpty())
        return r;

    const QSet<QString> comunas = codigosDeComunas(bd);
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
        const auto problema = [&](const QString& columna, const QString& motivo) {
            r.problemas << Problema{numeroLinea, columna, motivo};
            valida = false;
        };
        for (int i = 0; i < columnasEncuesta().size(); ++i) {
            const ColumnaEncuesta& c = columnasEncuesta().at(i);
            const QString celda = celdas.value(posicion.at(i)).trimmed();
            QString valor = celda;
            double numero = 0;
            QString motivo;
            switch (c.tipo) {
            case TipoColumna::Texto:
                valor = textoLibre(celda);
                break;
            case TipoColumna::Decimal:
            case TipoColumna::Entero:
                if (const auto v = leerNumero(celda, c.tipo, &motivo))
                    numero = *v;
                else
                    problema(c.nombre, motivo);
                if (motivo.isEmpty() && c.noCero && numero == 0)
                    problema(c.nombre, QStringLiteral("no se acepta 0"));
                break;
            case TipoColumna::Lista:
                valor = entradaDeLista(*c.lista, celda);
                if (valor.isEmpty())
                    problema(c.nombre, noEsDeLaLista(*c.lista, celda));
                else
                    numero = valor.toDouble();
                break;
            case TipoColumna::Comuna:
                if (!comunas.contains(celda))
                    problema(c.nombre,
                             QStringLiteral("«%1» no es el código de una comuna").arg(celda));
                break;
            }
            if (valida)
                c.acceso.asignar(s.registro, valor, numero);
        }
        if (valida && s.registro.hormigon) {
            const RegistroEncuesta& e = s.registro;
            for (const auto& [columna, valor] :
                 {std::pair{"NoLosas", e.noLosas}, std::pair{"AnchoLosas", e.anchoLosas},
                  std::pair{"LargoLosas", e.largoLosas}})
                if (valor == 0)
                    problema(QLatin1String(columna),
                             QStringLiteral("no se acepta 0 en un pavimento de hormigón"));
        }
        if (valida) {
            // What the evaluation itself cannot work with (slab data of concrete, traffic).
            const QString motivo = evaluation::verificarEntradas(s.registro);
            if (!motivo.isEmpty())
                problema(QStringLiteral("-"), motivo);
        }
        if (valida)
            r.secciones << s;
    }
    return r;
}

int evaluarCampana(const Opciones& opciones, const platform::Reloj& reloj, QTextStream& salida,
                   QTextStream& errores, const QSqlDatabase& bd) {
    QFile archivo(opciones.archivo);
    if (!archivo.open(QIODevice::ReadOnly)) {
        errores << QStringLiteral("No se puede leer el archivo «%1»: %2\n")
                       .arg(opciones.archivo, archivo.errorString());
        return 2;
    }
    const Lectura lectura = leer(archivo.readAll(), bd);
    for (const Problema& p : lectura.problemas)
        errores << p.texto() << '\n';
    if (!lectura.problemas.isEmpty()) {
        errores << QStringLiteral("No se evaluó ni guardó nada: corrija las %1 observaciones.\n")
                       .arg(lectura.problemas.size());
        return 1;
    }

    // Every section is evaluated before anything is stored, so one failure stores nothing.
    QList<SeccionEvaluada> evaluadas;
    evaluadas.reserve(lectura.secciones.size());
    QStringList fallas;
    evaluation::Memoria memoria;
    for (const Seccion& s : lectura.secciones) {
        evaluation::Evaluacion ev =
            evaluation::evaluar(s.registro, s.registro.idOficial, bd, &memoria);
        if (ev.ok() && ev.error.isEmpty())
            ev.error = valoresGuardados(*ev.resultado).error;
        if (ev.ok() && ev.error.isEmpty())
            evaluadas.append({s.registro, std::move(*ev.resultado)});
        else
            fallas << QStringLiteral("línea %1: %2").arg(s.linea).arg(ev.error);
    }
    for (const QString& f : fallas)
        errores << f << '\n';
    if (!fallas.isEmpty()) {
        errores << QStringLiteral("No se guardó nada: %1 tramos no se pudieron evaluar.\n")
                       .arg(fallas.size());
        return 1;
    }

    QList<qint64> ids;
    if (opciones.guardar) {
        const GuardadoLote guardado = survey::guardarProyectos(evaluadas, reloj, bd);
        if (!guardado.ok()) {
            errores << QStringLiteral("No se guardó nada: %1\n").arg(guardado.error);
            return 1;
        }
        ids = guardado.ids;
    }

    QString texto = unirLinea(cabecera(opciones.guardar)) + QLatin1Char('\n');
    for (qsizetype i = 0; i < evaluadas.size(); ++i) {
        QStringList f = fila(lectura.secciones.at(i).linea, evaluadas.at(i).resultado);
        if (opciones.guardar)
            f << QString::number(ids.at(i));
        texto += unirLinea(f) + QLatin1Char('\n');
    }
    if (opciones.salida.isEmpty()) {
        salida << texto;
        salida.flush();
    } else {
        QSaveFile destino(opciones.salida);
        if (!destino.open(QIODevice::WriteOnly) || destino.write(texto.toUtf8()) < 0 ||
            !destino.commit()) {
            errores << QStringLiteral("No se pudo escribir «%1»: %2\n")
                           .arg(opciones.salida, destino.errorString());
            return 2;
        }
    }
    errores << QStringLiteral("%1 tramos evaluados%2.\n")
                   .arg(evaluadas.size())
                   .arg(opciones.guardar ? QStringLiteral(" y guardados") : QString());
    return 0;
}

QString ayuda() {
    // The column names wrapped as a terminal shows them, indented by two.
    QString columnas;
    QString linea = QStringLiteral(" ");
    for (const QString& nombre : evaluation::nombresColumnasEncuesta()) {
        if (linea.size() + 1 + nombre.size() > 90) {
            columnas += linea + QLatin1Char('\n');
            linea = QStringLiteral(" ");
        }
        linea += QLatin1Char(' ') + nombre;
    }
    columnas += linea + QLatin1Char('\n');
    return QStringLiteral(
               "Archivo de campaña: texto separado por punto y coma, como lo guarda una planilla "
               "en\nespañol (UTF-8, coma decimal, punto de miles opcional, campos entre comillas "
               "opcionales).\nLa primera línea nombra las columnas, en cualquier orden:\n") +
           columnas +
           QStringLiteral(
               "idOficial es el código de 5 dígitos de la comuna; las listas aceptan los textos "
               "del\nformulario; TipoPav es HORMIGÓN o ASFALTO; LocColect es Si o No.\n"
               "Si alguna línea tiene errores se informan todos como \"línea N, columna X: "
               "motivo\" y no se\nguarda nada.\n"
               "\n"
               "Salida: una línea por tramo con el número de línea, los resultados (IndiceGr, C1, "
               "C2, C3,\nP, TMDA, VP, CasoTipo, PolSugerida, ReferidoPol, BNA, BC, TIR, las siete "
               "cantidades,\nPresupuesto, CostosUnitarios) y, con --guardar, idProyecto.\n");
}

} // namespace campana
