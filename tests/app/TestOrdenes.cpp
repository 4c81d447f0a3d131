/*
 * Tests the command-line layer. app::analizar turns an argument list into a Llamada. A Llamada
 * holds an action, an optional command with its positional arguments, a map of options and a
 * database path, or else an error message. The data table pairs each argument list with the
 * expected parts, and a row that expects an error is checked on its message alone. Other tests
 * check that the help text is generated from the command, option and survey-column tables. They
 * also check that ejecutarOrden refuses a file that is not a database before producing any output.
 */
#include "RegistroPruebas.h"

#include "Dobles.h"
#include "app/Ordenes.h"
#include "evaluation/ColumnasEncuesta.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using app::Llamada;

// Registers the enum with Qt's metatype system so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(Llamada::Accion)

class TestOrdenes : public QObject {
    Q_OBJECT

private slots:
    void analizar_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<Llamada::Accion>("accion");
        QTest::addColumn<QString>("orden");
        QTest::addColumn<QStringList>("posicionales");
        // Options are flattened to name=value strings. A flag that takes no value shows up as its
        // name followed by "=" and nothing else.
        QTest::addColumn<QStringList>("opciones"); // "--x=valor"
        // The path given with --base-datos; it is empty when that option is absent.
        QTest::addColumn<QString>("rutaBase");
        QTest::addColumn<QString>("error"); // empty: accepted

        using A = Llamada::Accion;
        const QString sinError;
        // No arguments at all means opening the windows.
        QTest::newRow("nada abre las ventanas")
            << QStringList{} << A::Ventanas << QString() << QStringList{} << QStringList{}
            << QString() << sinError;
        // --base-datos alone does not pick a command; it only sets the database path.
        QTest::newRow("ventanas con otra base")
            << QStringList{"--base-datos", "b.sqlite"} << A::Ventanas << QString() << QStringList{}
            << QStringList{} << "b.sqlite" << sinError;
        QTest::newRow("evaluar") << QStringList{"evaluar", "c.csv"} << A::Orden << "evaluar"
                                 << QStringList{"c.csv"} << QStringList{} << QString() << sinError;
        // Options may appear before or after the command and the file. They are pulled out, and
        // whatever remains stays positional.
        QTest::newRow("opciones antes y después")
            << QStringList{"--guardar", "evaluar",      "--salida", "r.csv",
                           "c.csv",     "--base-datos", "b.sqlite"}
            << A::Orden << "evaluar" << QStringList{"c.csv"}
            << QStringList{"--guardar=", "--salida=r.csv"} << "b.sqlite" << sinError;
        // The word right after an option that takes a value is consumed as that value, even when
        // it spells a command name.
        QTest::newRow("un valor que parece orden")
            << QStringList{"evaluar", "--salida", "evaluar", "c.csv"} << A::Orden << "evaluar"
            << QStringList{"c.csv"} << QStringList{"--salida=evaluar"} << QString() << sinError;
        QTest::newRow("migrar a un servidor")
            << QStringList{"migrar", "c.sqlite", "postgresql://ana@db/casos", "--reemplazar"}
            << A::Orden << "migrar" << QStringList{"c.sqlite", "postgresql://ana@db/casos"}
            << QStringList{"--reemplazar="} << QString() << sinError;
        // A command with too few positionals is still recognised; the error names the usage it
        // expects.
        QTest::newRow("migrar sin destino")
            << QStringList{"migrar", "c.sqlite"} << A::Orden << "migrar" << QStringList{"c.sqlite"}
            << QStringList{} << QString()
            << "Indique el origen y el destino: telpavidu migrar ORIGEN DESTINO";
        // -h anywhere wins, even over an unknown option earlier in the list, so help is shown
        // instead of an error.
        QTest::newRow("ayuda gana a todo")
            << QStringList{"--nada", "evaluar", "-h"} << A::Ayuda << QString() << QStringList{}
            << QStringList{} << QString() << sinError;
        QTest::newRow("ayuda larga") << QStringList{"--help"} << A::Ayuda << QString()
                                     << QStringList{} << QStringList{} << QString() << sinError;
        // --version likewise wins over a command given alongside it.
        QTest::newRow("versión") << QStringList{"evaluar", "--version"} << A::Version << QString()
                                 << QStringList{} << QStringList{} << QString() << sinError;
        QTest::newRow("falta el archivo")
            << QStringList{"evaluar", "--guardar"} << A::Orden << "evaluar" << QStringList{}
            << QStringList{"--guardar="} << QString()
            << "Indique un archivo de campaña: telpavidu evaluar ARCHIVO";
        // Too many positionals gives the same message as too few.
        QTest::newRow("archivo de más")
            << QStringList{"evaluar", "a.csv", "b.csv"} << A::Orden << "evaluar"
            << QStringList{"a.csv", "b.csv"} << QStringList{} << QString()
            << "Indique un archivo de campaña: telpavidu evaluar ARCHIVO";
        QTest::newRow("orden desconocida")
            << QStringList{"evaluarr", "c.csv"} << A::Ventanas << QString() << QStringList{}
            << QStringList{} << QString() << "Orden desconocida: evaluarr";
        QTest::newRow("opción desconocida")
            << QStringList{"evaluar", "c.csv", "--guarda"} << A::Ventanas << QString()
            << QStringList{} << QStringList{} << QString() << "Opción desconocida: --guarda";
        // An option that needs a value but ends the list reports the missing value.
        QTest::newRow("valor que falta")
            << QStringList{"evaluar", "c.csv", "--salida"} << A::Ventanas << QString()
            << QStringList{} << QStringList{} << QString() << "Falta el valor de --salida.";
        QTest::newRow("plantilla")
            << QStringList{"plantilla", "p.xlsx"} << A::Orden << "plantilla"
            << QStringList{"p.xlsx"} << QStringList{} << QString() << sinError;
        // An option given without a command that accepts it names every command that does, joined
        // with "o".
        QTest::newRow("opción de una orden sin ella")
            << QStringList{"--salida", "r.csv"} << A::Ventanas << QString() << QStringList{}
            << QStringList{"--salida=r.csv"} << QString()
            << "--salida es una opción de «telpavidu evaluar» o «telpavidu programa» o "
               "«telpavidu exportar» o «telpavidu red» o «telpavidu historial».";
        // The options may come in any order; the test sorts the flattened list, so the expected
        // column is written in alphabetical order.
        QTest::newRow("programa") << QStringList{"programa", "--comuna", "13101", "--presupuesto",
                                                 "12.345,6", "--metodo", "bc",    "--guardar",
                                                 "--ano",    "2026"}
                                  << A::Orden << "programa" << QStringList{}
                                  << QStringList{"--ano=2026", "--comuna=13101",
                                                 "--guardar=", "--metodo=bc",
                                                 "--presupuesto=12.345,6"}
                                  << QString() << sinError;
        // programa accepts no positionals, and any extra word is reported by name.
        QTest::newRow("programa con un archivo")
            << QStringList{"programa", "c.csv", "--comuna", "13101"} << A::Orden << "programa"
            << QStringList{"c.csv"} << QStringList{"--comuna=13101"} << QString()
            << "«telpavidu programa» no lleva argumentos: c.csv";
        QTest::newRow("programa sin presupuesto")
            << QStringList{"programa", "--comuna", "13101"} << A::Orden << "programa"
            << QStringList{} << QStringList{"--comuna=13101"} << QString()
            << "Indique --presupuesto UF: telpavidu programa";
        // The list of commands accepting --comuna is its own list and leaves evaluar out.
        QTest::newRow("comuna en evaluar")
            << QStringList{"evaluar", "c.csv", "--comuna", "13101"} << A::Orden << "evaluar"
            << QStringList{"c.csv"} << QStringList{"--comuna=13101"} << QString()
            << "--comuna es una opción de «telpavidu programa» o «telpavidu exportar» o "
               "«telpavidu red» o «telpavidu historial» o «telpavidu reevaluar».";
        QTest::newRow("reevaluar")
            << QStringList{"reevaluar", "--comuna", "13101", "--todas"} << A::Orden << "reevaluar"
            << QStringList{} << QStringList{"--comuna=13101", "--todas="} << QString() << sinError;
        QTest::newRow("reevaluar sin comuna")
            << QStringList{"reevaluar", "--todas"} << A::Orden << "reevaluar" << QStringList{}
            << QStringList{} << QString() << "Indique --comuna CODIGO: telpavidu reevaluar";
        // --duplicados takes a value, here omitir.
        QTest::newRow("evaluar omitiendo duplicados")
            << QStringList{"evaluar", "c.csv", "--guardar", "--duplicados", "omitir"} << A::Orden
            << "evaluar" << QStringList{"c.csv"} << QStringList{"--duplicados=omitir", "--guardar="}
            << QString() << sinError;
        QTest::newRow("fuente de los indicadores")
            << QStringList{"indicadores", "importar", "t.xlsx", "--fuente", "Resolución 12 de 2026"}
            << A::Orden << "indicadores" << QStringList{"importar", "t.xlsx"}
            << QStringList{"--fuente=Resolución 12 de 2026"} << QString() << sinError;
        QTest::newRow("exportar programa")
            << QStringList{"exportar", "programa", "--comuna", "13120", "--salida", "p.xlsx"}
            << A::Orden << "exportar" << QStringList{"programa"}
            << QStringList{"--comuna=13120", "--salida=p.xlsx"} << QString() << sinError;
        QTest::newRow("exportar sin qué")
            << QStringList{"exportar", "--proyecto", "7", "--salida", "f.xlsx"} << A::Orden
            << "exportar" << QStringList{} << QStringList{} << QString()
            << "Indique qué exportar, programa o ficha: telpavidu exportar programa|ficha";
        QTest::newRow("exportar sin salida")
            << QStringList{"exportar", "ficha", "--proyecto", "7"} << A::Orden << "exportar"
            << QStringList{"ficha"} << QStringList{"--proyecto=7"} << QString()
            << "Indique --salida ARCHIVO: telpavidu exportar";
        QTest::newRow("red") << QStringList{"red",  "--comuna", "13101", "--ano",
                                            "2027", "--salida", "r.csv"}
                             << A::Orden << "red" << QStringList{}
                             << QStringList{"--ano=2027", "--comuna=13101", "--salida=r.csv"}
                             << QString() << sinError;
        QTest::newRow("red sin salida")
            << QStringList{"red", "--comuna", "13101"} << A::Orden << "red" << QStringList{}
            << QStringList{} << QString() << "Indique --salida ARCHIVO: telpavidu red";
        // historial is absent from the commands that accept --ano, so passing it there is an
        // error.
        QTest::newRow("historial sin año")
            << QStringList{"historial", "--comuna", "13101", "--ano", "2027"} << A::Orden
            << "historial" << QStringList{} << QStringList{} << QString()
            << "--ano es una opción de «telpavidu evaluar» o «telpavidu programa» o «telpavidu "
               "exportar» o «telpavidu red».";
        QTest::newRow("indicadores")
            << QStringList{"indicadores", "importar", "t.xlsx", "--base-datos", "b.sqlite"}
            << A::Orden << "indicadores" << QStringList{"importar", "t.xlsx"} << QStringList{}
            << "b.sqlite" << sinError;
        // An action word, importar or exportar, must come before the file.
        QTest::newRow("indicadores sin acción")
            << QStringList{"indicadores", "t.xlsx"} << A::Orden << "indicadores"
            << QStringList{"t.xlsx"} << QStringList{} << QString()
            << "Indique importar o exportar y un archivo: telpavidu indicadores "
               "importar|exportar ARCHIVO";
        QTest::newRow("respaldar")
            << QStringList{"respaldar", "r.sqlite"} << A::Orden << "respaldar"
            << QStringList{"r.sqlite"} << QStringList{} << QString() << sinError;
        QTest::newRow("comprobar")
            << QStringList{"comprobar", "--base-datos", "b.sqlite"} << A::Orden << "comprobar"
            << QStringList{} << QStringList{} << "b.sqlite" << sinError;
        // comprobar takes no positionals; the database is named only through --base-datos.
        QTest::newRow("comprobar con un archivo")
            << QStringList{"comprobar", "b.sqlite"} << A::Orden << "comprobar"
            << QStringList{"b.sqlite"} << QStringList{} << QString()
            << "«telpavidu comprobar» no lleva argumentos: b.sqlite";
        QTest::newRow("restaurar sin archivo")
            << QStringList{"restaurar"} << A::Orden << "restaurar" << QStringList{} << QStringList{}
            << QString() << "Indique el archivo del respaldo: telpavidu restaurar ARCHIVO";
    }

    void analizar() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, error);
        const Llamada l = app::analizar(argumentos);
        QCOMPARE(l.error, error);
        // On rows with an error, only the message is compared; the action, command, positional and
        // option columns are not checked.
        if (!error.isEmpty())
            return;
        QTEST(l.accion, "accion");
        // When l.orden is empty, an empty name is compared.
        QTEST(l.orden ? l.orden->nombre : QString(), "orden");
        QTEST(l.argumentos, "posicionales");
        QStringList opciones;
        // The option map is flattened and then sorted, so the comparison does not depend on the
        // map's iteration order.
        for (auto it = l.opciones.cbegin(); it != l.opciones.cend(); ++it)
            opciones << it.key() + QLatin1Char('=') + it.value();
        opciones.sort();
        QTEST(opciones, "opciones");
        QTEST(l.rutaBase, "rutaBase");
    }

    // The help is drawn from the tables: every command's usage, every option, every survey
    // column of the campaign file.
    void ayudaDeLasTablas() {
        const QString ayuda = app::textoAyuda();
        // Each command's usage must start a line indented by two spaces with the program name, the
        // command name and a space.
        for (const app::Orden& o : app::ordenes())
            QVERIFY2(ayuda.contains(QStringLiteral("\n  telpavidu %1 ").arg(o.nombre)),
                     qPrintable(o.nombre));
        for (const app::Opcion& o : app::opciones())
            QVERIFY2(ayuda.contains(QStringLiteral("\n  ") + o.nombre), qPrintable(o.nombre));
        // Each survey column must appear as a whole word, followed by a space or a line end. A
        // column name that is only a prefix of another would not pass by accident.
        for (const QString& c : evaluation::nombresColumnasEncuesta())
            QVERIFY2(ayuda.contains(QLatin1Char(' ') + c + QLatin1Char(' ')) ||
                         ayuda.contains(QLatin1Char(' ') + c + QLatin1Char('\n')),
                     qPrintable(c));
        // No line of the help may be wider than 92 characters.
        for (const QString& linea : ayuda.split(QLatin1Char('\n')))
            QVERIFY2(linea.size() <= 92, qPrintable(linea));
    }

    // A database that cannot serve stops a command before it runs, with status 2.
    void baseQueNoSirve() {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("mala.sqlite"));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text in place of a database makes the file unusable to open.
        f.write("no es una base de datos");
        f.close();
        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        // A fixed clock keeps the run independent of the current time.
        platform::RelojFijo reloj{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
        const Llamada l = app::analizar({QStringLiteral("evaluar"), QStringLiteral("c.csv")});
        // The database path is passed separately from the parsed call. Opening it comes first, so
        // the status is kSalidaNoPuede rather than any error about the campaign file.
        QCOMPARE(app::ejecutarOrden(l, ruta, reloj, out, err), int(app::kSalidaNoPuede));
        // The error output must name the refused path, and nothing may reach standard output.
        QVERIFY2(errores.contains(ruta), qPrintable(errores));
        QVERIFY(salida.isEmpty());
    }
};

TELPA_PRUEBA(TestOrdenes)
#include "TestOrdenes.moc"
