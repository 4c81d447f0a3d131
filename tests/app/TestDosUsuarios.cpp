#include "RegistroPruebas.h"

#include "BaseTemporal.h"
#include "Dobles.h"
#include "FixturaPlan.h"
#include "db/BaseDatos.h"
#include "plan/PlanInversion.h"
#include "survey/Correccion.h"
#include "survey/Guardado.h"

#include <QTest>

#include <optional>

// Two users of one case database (a file or a server), each through a connection of their own.
class TestDosUsuarios : public QObject {
    Q_OBJECT

    std::optional<BaseTemporal> base;
    inline static const QString kOtro = QStringLiteral("otroUsuario");

    static QSqlDatabase otro() { return QSqlDatabase::database(kOtro, false); }

    static QList<plan::Marca> leidas(const QSqlDatabase& bd) {
        QList<plan::Marca> r;
        for (const plan::FilaPrograma& f :
             plan::leerProgramaComunal(QStringLiteral("Santiago"), bd).filas)
            r.append({f.idProyecto, f.incluido});
        return r;
    }
    static void poner(QList<plan::Marca>& marcas, qint64 id, bool incluido) {
        for (plan::Marca& m : marcas)
            if (m.idProyecto == id)
                m.incluido = incluido;
    }

private slots:
    void init() {
        base.emplace();
        const db::Apertura a = db::abrirBaseDatos(base->ruta, kOtro);
        QVERIFY2(a.ok, qPrintable(a.error));
    }
    void cleanup() {
        db::cerrarBaseDatos(kOtro);
        base.reset();
    }

    // Both read the same programme; each stores only what they changed, so neither loses the
    // other's ticks, and the second is told the programme had changed under them.
    void dosUsuariosNoPierdenMarcas() {
        const QList<qint64> ids = fixtura::insertar({
            {QStringLiteral("13101"), QStringLiteral("A"), 10, 3.0},
            {QStringLiteral("13101"), QStringLiteral("B"), 10, 2.0},
            {QStringLiteral("13101"), QStringLiteral("C"), 10, 1.5, true},
        });
        const QSqlDatabase uno = BaseTemporal::bd();
        const QSqlDatabase otro = TestDosUsuarios::otro();

        const QList<plan::Marca> vistasUno = leidas(uno);
        const QList<plan::Marca> vistasOtro = leidas(otro);
        QCOMPARE(vistasUno.size(), 3);
        QCOMPARE(vistasOtro, vistasUno);

        QList<plan::Marca> marcasUno = vistasUno;
        poner(marcasUno, ids.at(0), true);
        poner(marcasUno, ids.at(2), false);
        plan::GuardadoProgramacion g =
            plan::guardarCambiosProgramacion(QStringLiteral("Santiago"), vistasUno, marcasUno, uno);
        QCOMPARE(g.error, QString());
        QVERIFY(!g.modificada);

        // The other still shows C ticked and A unticked; storing B must not put them back.
        QList<plan::Marca> marcasOtro = vistasOtro;
        poner(marcasOtro, ids.at(1), true);
        g = plan::guardarCambiosProgramacion(QStringLiteral("Santiago"), vistasOtro, marcasOtro,
                                             otro);
        QCOMPARE(g.error, QString());
        QVERIFY(g.modificada);
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{1, 1, 0}));

        // Stored again from what is stored now: nothing changed under them.
        const QList<plan::Marca> ahora = leidas(otro);
        QList<plan::Marca> otraVez = ahora;
        poner(otraVez, ids.at(0), false);
        g = plan::guardarCambiosProgramacion(QStringLiteral("Santiago"), ahora, otraVez, otro);
        QCOMPARE(g.error, QString());
        QVERIFY(!g.modificada);
        QCOMPARE(fixtura::incluidos(ids), (QList<int>{0, 1, 0}));
    }

    // A project the other user has just deleted: correcting or deleting it says so and
    // changes nothing.
    void proyectoEliminadoPorOtro_data() {
        QTest::addColumn<bool>("eliminar");
        QTest::newRow("eliminar") << true;
        QTest::newRow("corregir") << false;
    }
    void proyectoEliminadoPorOtro() {
        QFETCH(bool, eliminar);
        const QList<qint64> ids = fixtura::insertar({
            {QStringLiteral("13101"), QStringLiteral("A"), 10, 3.0},
            {QStringLiteral("13101"), QStringLiteral("B"), 10, 2.0},
        });
        QCOMPARE(survey::eliminarProyecto(ids.at(0), otro()), QString());

        const platform::RelojFijo reloj(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        const QString error = eliminar ? survey::eliminarProyecto(ids.at(0), BaseTemporal::bd())
                                       : survey::reemplazarProyecto(ids.at(0), RegistroEncuesta(),
                                                                    evaluation::Resultado(), reloj,
                                                                    BaseTemporal::bd())
                                             .error;
        QCOMPARE(error, QStringLiteral("El proyecto N° %1 ya no existe.").arg(ids.at(0)));
        QCOMPARE(fixtura::filasDe(ids.at(0)), (QList<int>{0, 0, 0}));
        QCOMPARE(fixtura::filasDe(ids.at(1)).at(0), 1);
    }
};

TELPA_PRUEBA(TestDosUsuarios)
#include "TestDosUsuarios.moc"
