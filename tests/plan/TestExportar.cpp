/*
 * Tests the two workbook exports, the single project sheet and the communal programme, by writing
 * them from a fresh temporary database and reading the XLSX back cell by cell with LectorXlsx. The
 * helpers insert rows with bound values, seed unit costs per level, and store one project across
 * three tables through Proyecto::guardar. Another helper swaps a table or view for one whose last
 * row fails partway through a read. The fixture methods ficha and programa call the exporters into
 * a Documentos/TelpaVidu folder at a fixed moment, which keeps file names predictable. Further
 * tests drive the command-line entry exportarDesdeOrden, the saved-workbook notice and the save
 * dialog through a fake platform.
 */
#include "BaseTemporal.h"
#include "Dobles.h"
#include "LectorXlsx.h"
#include "RegistroPruebas.h"
#include "SqlPruebas.h"

#include "plan/ExportarFicha.h"
#include "plan/ExportarPrograma.h"
#include "plan/OrdenExportar.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The project sheet and the communal programme, read back from the written workbooks.
namespace {

// The real templates from the source tree, so the tests check the workbooks as they ship.
const QString kFicha = QStringLiteral(TELPA_DIR_FUENTES "/templates/FichaProyecto.xlsx");
const QString kPrograma = QStringLiteral(TELPA_DIR_FUENTES "/templates/PostulacionComunal.xlsx");
// Every cell check reads this part of the workbook, the sheet the exporters fill.
const std::string kHoja = "xl/worksheets/sheet1.xml";
// Fixed export moment: it appears in file names as 2026-12-12 10.30.00, and in the footer and
// header text as 12-12-2026.
const QDateTime kMomento(QDate(2026, 12, 12), QTime(10, 30));

// Inserts one row; column names are quoted, so "C+2Efp" needs nothing special.
qint64 insertar(const QString& tabla, const QVariantMap& columnas) {
    QStringList nombres, marcas;
    for (auto it = columnas.cbegin(); it != columnas.cend(); ++it) {
        nombres << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marcas << QStringLiteral("?");
    }
    // The number is read back as a row: a server's driver has no last insert id.
    const bool numerada = tabla == QLatin1String("InformacionTerreno");
    pruebas::Sql q;
    // Only InformacionTerreno gets RETURNING idProyecto; every other table is inserted without it,
    // and 0 is returned for it.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                  .arg(tabla, nombres.join(u','), marcas.join(u','),
                       numerada ? QStringLiteral(" RETURNING idProyecto") : QString()));
    // Values are bound in the map's own iteration order, which is sorted by key, the same order in
    // which the names were collected above, so each value meets its column.
    for (const QVariant& v : columnas)
        q.addBindValue(v);
    // Any failure aborts the whole run with the table name and the driver's message, because every
    // later step depends on the row.
    if (!q.exec() || (numerada && !q.next()))
        qFatal("%s: %s", qUtf8Printable(tabla), qUtf8Printable(q.lastError().text()));
    return numerada ? q.value(0).toLongLong() : 0;
}

// Returns a copy of base with each key of cambios added or overwritten. base is taken by value, so
// the caller's map never changes. Example: con(p.terreno, {{"TipoPav", "HORMIGÓN"}}) keeps every
// other survey field.
QVariantMap con(QVariantMap base, const QVariantMap& cambios) {
    for (auto it = cambios.cbegin(); it != cambios.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A null QVariant of type double; binding it stores SQL NULL in a numeric column, as needed for a
// missing C3, B/C or TIR.
const QVariant kNulo = QVariant(QMetaType::fromType<double>());

// An asphalt section of Ñuñoa (13120), surveyed in 2026 for the 2027 programme, evaluated with
// communal costs; every value distinct.
struct Proyecto {
    // Survey row. AnoPostulacion 2027 matches the year in programa(), and LocColect true is what
    // turns C20 into "SI".
    QVariantMap terreno{{"idOficial", "13120"},
                        {"Localidad", "VILLA LOS JARDINES"},
                        {"AnoInform", "07-07-26"},
                        {"FechaInspeccion", "2026-06-30"},
                        {"AnoPostulacion", 2027},
                        {"CalleCalz", "AV. IRARRÁZAVAL"},
                        {"IdentifCalz", "NORTE"},
                        {"InicioTramo", "PEDRO DE VALDIVIA"},
                        {"FinTramo", "LOS LEONES"},
                        {"LargTramo", 120.5},
                        {"AnchoTramo", 7.25},
                        {"NoPistas", 2.0},
                        {"TipoPav", "ASFALTO"},
                        {"EstadoPav", "REGULAR MALO"},
                        {"GrieFisu", 11.0},
                        {"ReempLosas", 12.0},
                        {"NoLosas", 3.0},
                        {"AnchoLosas", 3.5},
                        {"LargoLosas", 4.5},
                        {"EstadoSellos", "MALO"},
                        {"baches", 10.0},
                        {"Grietas", 20.0},
                        {"Desprendim", 5.0},
                        {"Ahuellam", "5,1 a 10 mm"},
                        {"Rugosidad", "3 MEDIANAMENTE RUGOSO"},
                        {"VLfp", 101.0},
                        {"BUfp", 102.0},
                        {"C2Efp", 103.0},
                        {"C+2Efp", 104.0},
                        {"VLpp", 105.0},
                        {"BUpp", 106.0},
                        {"C2Epp", 107.0},
                        {"C+2Epp", 108.0},
                        {"LocColect", true}};
    // Processed indicators; CasoTipo and PolSugerida are text, and the rest are numbers whose
    // sheet cells must stay numeric.
    QVariantMap procesada{{"IndiceGr", 17.0}, {"C1", 3.0},          {"C2", 2.0},
                          {"C3", 2.5},        {"P", 3.4},           {"TMDA", 1400.0},
                          {"VP", 55.0},       {"CasoTipo", "2131"}, {"PolSugerida", "INTERMEDIA"}};
    // Evaluation result. InclProgram is false, so a project is out of the programme unless a test
    // sets it; COMUNAL selects the costs keyed by the commune code 13120.
    QVariantMap resultado{{"PolMantenc", "RECAPADO ASFÁLTICO"},
                          {"ReferidoPol", "2"},
                          {"AnoPol", "1"},
                          {"BNA", 5300.0},
                          {"BC", 1.37},
                          {"TIR", 12.5},
                          {"SelloJunt", 201.0},
                          {"ReemplLosas", 202.0},
                          {"RepavHCV", 203.0},
                          {"SelloSuperf", 204.0},
                          {"Recapado", 205.0},
                          {"Bacheo", 206.0},
                          {"RepavAsf", 207.0},
                          {"Presupuesto", 8450.0},
                          {"CostosUnitarios", "COMUNAL"},
                          {"Seleccionado", true},
                          {"InclProgram", false}};

    // Inserts the survey row first to obtain the id, then links both dependent rows to it. Each
    // call makes a new project, so two calls on the same object give two projects with equal data.
    qint64 guardar() const {
        const qint64 id = insertar(QStringLiteral("InformacionTerreno"), terreno);
        insertar(QStringLiteral("InformacionProcesada"), con(procesada, {{"idProyecto", id}}));
        insertar(QStringLiteral("ResultProcesam"), con(resultado, {{"idProyecto", id}}));
        return id;
    }
};

// Replaces the unit costs stored under one local code. Any existing row is deleted first, so
// repeated calls never duplicate it. Each cost is the base plus a distinct tenth: base 4.0 gives
// SellAsf 4.1, Bacheo 4.2, Recapado 4.3, RehabAsf 4.4, SellJuGr 4.5, ReemParLos 4.6 and RehabHCV
// 4.7. These are exactly the values expected in M53 to M56 and H53 to H55.
void costos(const QString& clave, double base) {
    pruebas::Sql q;
    q.prepare(QStringLiteral("DELETE FROM CostosUnitarios WHERE idCodigoLocal = ?"));
    q.addBindValue(clave);
    q.exec();
    insertar(QStringLiteral("CostosUnitarios"), {{"idCodigoLocal", clave},
                                                 {"SellAsf", base + 0.1},
                                                 {"Bacheo", base + 0.2},
                                                 {"Recapado", base + 0.3},
                                                 {"RehabAsf", base + 0.4},
                                                 {"SellJuGr", base + 0.5},
                                                 {"ReemParLos", base + 0.6},
                                                 {"RehabHCV", base + 0.7}});
}

// Replaces `tabla` (the result table or the programme view) by a view whose rows read well
// except the last of `ids`: reading it stops the statement with an error after the first
// rows were returned, as a damaged page of the file would. A server hands over a result
// whole or not at all: it has no such case.
void filasIlegibles(const QString& tabla, const QList<qint64>& ids) {
    // The columns the readers select. Ilegible is kept only in the backing table and drives the
    // computed PolMantenc.
    const QString columnas = QStringLiteral(
        "idProyecto, CalleCalz, IdentifCalz, InicioTramo, FinTramo, NombreComuna, InclProgram,"
        " ReferidoPol, AnoPol, BNA, BC, TIR, SelloJunt, ReemplLosas, RepavHCV, SelloSuperf,"
        " Recapado, Bacheo, RepavAsf, Presupuesto, CostosUnitarios");
    // The programme is a view and the result a table, and DROP needs the matching keyword.
    const bool vista = tabla == QLatin1String("ProgrInvComunal");
    const QStringList sentencias = {
        QStringLiteral("DROP %1 %2").arg(vista ? "VIEW" : "TABLE", tabla),
        QStringLiteral("CREATE TABLE Filas (%1, Ilegible)").arg(columnas),
        // In B/C order without a sort, so the rows are read one at a time.
        QStringLiteral("CREATE INDEX FilasOrden ON Filas (BC DESC, idProyecto)"),
        // abs() of the smallest integer is an overflow error, raised as the row is read.
        QStringLiteral("CREATE VIEW %1 AS SELECT rowid AS rowid, %2, CASE WHEN Ilegible"
                       " THEN abs(idProyecto * 0 - 9223372036854775807 - 1) ELSE 'SELLO' END"
                       " AS PolMantenc FROM Filas")
            .arg(tabla, columnas)};
    // Runs on the application's own connection, the one the exporters read through.
    QSqlQuery q(Module1::conexion());
    for (const QString& s : sentencias)
        if (!q.exec(s))
            qFatal("%s: %s", qUtf8Printable(s), qUtf8Printable(q.lastError().text()));
    // Ratios fall 9, 8 and so on by position, so the index order matches the order of ids. Only
    // the last row is flagged, so with {id, id} the first row reads fine and the second fails.
    for (qsizetype i = 0; i < ids.size(); ++i)
        insertar(QStringLiteral("Filas"), {{"idProyecto", ids[i]},
                                           {"CalleCalz", "CALLE"},
                                           {"NombreComuna", "Ñuñoa"},
                                           {"InclProgram", true},
                                           {"BC", 9.0 - double(i)},
                                           {"CostosUnitarios", "COMUNAL"},
                                           {"Ilegible", i + 1 == ids.size() ? 1 : 0}});
}

// Returns the first column of the first row as text, or an empty string if the query fails or
// returns no row. Tests use it to take reference values from the seeded tables instead of writing
// them in.
QString nombre(const char* sql) {
    pruebas::Sql q;
    return q.exec(QString::fromUtf8(sql)) && q.next() ? q.value(0).toString() : QString();
}

// The print setup of a workbook's sheet, as one comparable text.
QString impresion(const pruebas::LectorXlsx& x) {
    const auto& h = x.xml(kHoja);
    const auto ps = h.select_node("/worksheet/pageSetup").node();
    const auto pm = h.select_node("/worksheet/pageMargins").node();
    // Paper size, orientation, pages wide and tall, the fit-to-page flag and the left margin, each
    // as written in the sheet XML; an absent attribute reads as empty text.
    return QStringLiteral("%1 %2 ancho %3 alto %4 ajuste %5 izquierdo %6")
        .arg(QLatin1String(ps.attribute("paperSize").value()),
             QLatin1String(ps.attribute("orientation").value()),
             // absent is the format's default, one page wide
             QString::number(ps.attribute("fitToWidth").as_int(1)),
             QLatin1String(ps.attribute("fitToHeight").value()),
             QLatin1String(h.select_node("/worksheet/sheetPr/pageSetUpPr")
                               .node()
                               .attribute("fitToPage")
                               .value()))
        .arg(pm.attribute("left").as_double() * 2.54, 0, 'f', 1);
}

// Text of a workbook-level defined name, such as a print-title range or a named block of rows;
// empty when the name is absent.
QString nombreDefinido(const pruebas::LectorXlsx& x, const char* n) {
    const std::string q = "//definedName[@name='" + std::string(n) + "']";
    return QString::fromUtf8(x.xml("xl/workbook.xml").select_node(q.c_str()).node().text().get());
}

// True only when the row element exists and carries hidden set; a row missing from the sheet XML
// counts as shown.
bool filaOculta(const pruebas::LectorXlsx& x, int f) {
    const std::string q = "//row[@r='" + std::to_string(f) + "']";
    return x.xml(kHoja).select_node(q.c_str()).node().attribute("hidden").as_bool();
}

// File names only, without folders; a folder that does not exist gives an empty list, which the
// failure tests rely on.
QStringList archivos(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

// Each test gets a fresh database and an export folder inside it, so file listings and ids start
// from the same state.
class TestExportar : public QObject {
    Q_OBJECT

    std::unique_ptr<BaseTemporal> base;
    // The folder the fixture methods export into, and the folder the failure tests list to show
    // that nothing was written.
    QString carpeta;

    // The template defaults to the real one; failure tests pass a missing or broken path.
    plan::ResultadoExportacion ficha(qint64 id, const QString& plantilla = kFicha) {
        return plan::exportarFicha(id, carpeta, kMomento, Module1::conexion(), plantilla);
    }
    // The scope is region Metropolitana, province Santiago, the given commune and year 2027, the
    // year every Proyecto is stored for.
    plan::ResultadoExportacion programa(const QString& comuna,
                                        const QString& plantilla = kPrograma) {
        return plan::exportarPrograma({QStringLiteral("Metropolitana"), QStringLiteral("Santiago"),
                                       comuna, QStringLiteral("2027")},
                                      carpeta, kMomento, Module1::conexion(), plantilla);
    }

private slots:
    void init() {
        base = std::make_unique<BaseTemporal>();
        carpeta = base->dir.filePath(QStringLiteral("Documentos/TelpaVidu"));
    }
    void cleanup() { base.reset(); }

    void fichaDeAsfaltoSigueElMapaDeCeldas() {
        // Communal costs under 13120, because the project's CostosUnitarios is COMUNAL and its
        // commune is 13120.
        costos(QStringLiteral("13120"), 4.0);
        const qint64 id = Proyecto().guardar();
        const auto r = ficha(id);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(QFileInfo(r.ruta).absolutePath(), QDir(carpeta).absolutePath());
        // The name is built from the project number, the street and the export moment, with dots
        // in the time.
        QCOMPARE(
            QFileInfo(r.ruta).fileName(),
            QStringLiteral("Ficha proyecto %1 AV. IRARRÁZAVAL 2026-12-12 10.30.00.xlsx").arg(id));

        pruebas::LectorXlsx x(r.ruta);
        // The region and province names are read from the seeded tables, so the check follows
        // whatever spelling the database holds.
        const QString region = nombre("SELECT NombreRegion FROM Regiones WHERE Codigo = '13000'");
        const QString provincia =
            nombre("SELECT NombreProvincia FROM Provincias WHERE idProvincia = '131'");
        QVERIFY(!region.isEmpty() && !provincia.isEmpty());
        // Expected text of each filled cell, taken from Proyecto's fields. The survey date
        // 2026-06-30 appears as 30-06-2026, LocColect true as "SI", the rut depth lands in N46
        // with N44 left empty, and row 53 to 56 hold the communal costs of base 4.0.
        const QList<std::pair<const char*, QString>> esperado = {
            {"C5", region},
            {"C6", provincia},
            {"C7", QStringLiteral("Ñuñoa")},
            {"C8", QStringLiteral("VILLA LOS JARDINES")},
            {"C11", QStringLiteral("AV. IRARRÁZAVAL")},
            {"C12", QStringLiteral("NORTE")},
            {"C13", QStringLiteral("PEDRO DE VALDIVIA")},
            {"C14", QStringLiteral("LOS LEONES")},
            {"C15", QStringLiteral("120.5")},
            {"C16", QStringLiteral("7.25")},
            {"C17", QStringLiteral("2")},
            {"C18", QStringLiteral("ASFALTO")},
            {"C19", QStringLiteral("REGULAR MALO")},
            {"C20", QStringLiteral("SI")},
            {"C23", QStringLiteral("17")},
            {"C24", QStringLiteral("3")},
            {"C25", QStringLiteral("2")},
            {"C26", QStringLiteral("2.5")},
            {"C27", QStringLiteral("3.4")},
            {"C28", QStringLiteral("1400")},
            {"C29", QStringLiteral("55")},
            {"C30", QStringLiteral("2131")},
            {"C31", QStringLiteral("INTERMEDIA")},
            {"B37", QStringLiteral("RECAPADO ASFÁLTICO")},
            {"C37", QStringLiteral("8450")},
            {"D37", QStringLiteral("COMUNAL")},
            {"E37", QString()},
            {"F37", QStringLiteral("201")},
            {"G37", QStringLiteral("202")},
            {"H37", QStringLiteral("203")},
            {"I37", QStringLiteral("204")},
            {"J37", QStringLiteral("205")},
            {"K37", QStringLiteral("206")},
            {"L37", QStringLiteral("207")},
            {"M37", QStringLiteral("2")},
            {"N37", QStringLiteral("1")},
            {"O37", QStringLiteral("5300")},
            {"P37", QStringLiteral("1.37")},
            {"Q37", QStringLiteral("12.5")},
            {"C41", QStringLiteral("30-06-2026")},
            {"E44", QStringLiteral("3")},
            {"F44", QStringLiteral("3.5")},
            {"G44", QStringLiteral("4.5")},
            {"H44", QStringLiteral("11")},
            {"I44", QStringLiteral("12")},
            {"J44", QStringLiteral("MALO")},
            {"K44", QStringLiteral("10")},
            {"L44", QStringLiteral("20")},
            {"M44", QStringLiteral("5")},
            {"N44", QString()},
            {"N46", QStringLiteral("5,1 a 10 mm")},
            {"O44", QStringLiteral("3 MEDIANAMENTE RUGOSO")},
            {"E48", QStringLiteral("101")},
            {"F48", QStringLiteral("102")},
            {"G48", QStringLiteral("103")},
            {"H48", QStringLiteral("104")},
            {"I48", QStringLiteral("105")},
            {"J48", QStringLiteral("106")},
            {"K48", QStringLiteral("107")},
            {"L48", QStringLiteral("108")},
            {"H53", QStringLiteral("4.5")},
            {"H54", QStringLiteral("4.6")},
            {"H55", QStringLiteral("4.7")},
            {"M53", QStringLiteral("4.1")},
            {"M54", QStringLiteral("4.3")},
            {"M55", QStringLiteral("4.2")},
            {"M56", QStringLiteral("4.4")},
        };
        // QVERIFY2 stops at the first mismatch and its message names the cell together with the
        // actual and the expected text.
        for (const auto& [ref, valor] : esperado)
            QVERIFY2(x.valor(kHoja, ref) == valor,
                     qPrintable(QStringLiteral("%1: «%2» en vez de «%3»")
                                    .arg(QLatin1String(ref), x.valor(kHoja, ref), valor)));
        // Numbers stay numbers and keep the template's format; texts stay texts.
        QVERIFY(!x.celda(kHoja, "C37").attribute("t"));
        QCOMPARE(x.formatoNumero(kHoja, "C37"), 3);
        QCOMPARE(x.formatoNumero(kHoja, "P37"), 2);
        // CasoTipo "2131" looks like a number but is stored as an inline string, so it stays text.
        QCOMPARE(x.celda(kHoja, "C30").attribute("t").value(), std::string("inlineStr"));
        const auto pr = x.xml(kHoja).select_node("/worksheet/sheetProtection").node();
        QCOMPARE(pr.attribute("password").value(), std::string("C8A5"));
        for (const char* a : {"sheet", "objects", "scenarios"})
            QCOMPARE(pr.attribute(a).value(), std::string("1"));
    }

    // Concrete: N46 keeps the template's text; nulls (C3, B/C, TIR) leave cells empty.
    // Both workbooks say under the title which indicator table is in use.
    void origenDeLosIndicadoresBajoElTitulo() {
        costos(QStringLiteral("13120"), 4.0);
        Proyecto p;
        // Included, so the same project also gives a non-empty programme for the second workbook
        // below.
        p.resultado = con(p.resultado, {{"InclProgram", true}});
        const qint64 id = p.guardar();
        const auto f = ficha(id);
        QVERIFY2(f.ok(), qPrintable(f.error));
        // On a fresh database the indicator table in use is marked illustrative, and the sheet
        // says so in B3.
        QCOMPARE(pruebas::LectorXlsx(f.ruta).valor(kHoja, "B3"),
                 QStringLiteral("Indicadores ilustrativos: no usar en una postulación real"));

        pruebas::Sql q;
        // Marks the indicator table as imported, with its file, its import time and its source;
        // the programme's A3 must then show all three.
        QVERIFY2(q.exec(QStringLiteral("UPDATE OrigenIndicadores SET Ilustrativa = 0,"
                                       " Archivo = 'Indicadores 2026.xlsx',"
                                       " Importada = '2026-12-12T09:15:00',"
                                       " Fuente = 'Resolución Exenta N° 12 de 2026'")),
                 qPrintable(q.lastError().text()));
        const auto r =
            programa(nombre("SELECT NombreComuna FROM Comunas WHERE idOficial = '13120'"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The import timestamp appears as 12-12-2026 and the time is dropped.
        QCOMPARE(pruebas::LectorXlsx(r.ruta).valor(kHoja, "A3"),
                 QStringLiteral("Indicadores: Resolución Exenta N° 12 de 2026 (importada el "
                                "12-12-2026, archivo Indicadores 2026.xlsx)"));
    }

    void fichaDeHormigonConNulos() {
        Proyecto p;
        p.terreno =
            con(p.terreno, {{"TipoPav", "HORMIGÓN"}, {"Ahuellam", "--"}, {"LocColect", false}});
        p.procesada = con(p.procesada, {{"C3", kNulo}});
        // NACIONAL costs need no costos call: they come from the row already seeded under 00000.
        p.resultado =
            con(p.resultado, {{"BC", kNulo}, {"TIR", kNulo}, {"CostosUnitarios", "NACIONAL"}});
        const auto r = ficha(p.guardar());
        QVERIFY2(r.ok(), qPrintable(r.error));
        pruebas::LectorXlsx x(r.ruta);
        QCOMPARE(x.valor(kHoja, "N46"), QStringLiteral("No aplica"));
        QCOMPARE(x.valor(kHoja, "C20"), QStringLiteral("NO"));
        for (const char* ref : {"C26", "P37", "Q37"}) {
            const auto c = x.celda(kHoja, ref);
            // A null value leaves the cell present and styled but with no value child, so the
            // template's look survives.
            QVERIFY2(c && !c.first_child() && c.attribute("s"), ref); // empty, still styled
        }
        QCOMPARE(x.valor(kHoja, "M53"),
                 nombre("SELECT SellAsf FROM CostosUnitarios WHERE idCodigoLocal = '00000'"));
    }

    void costosDelNivelDeLaEvaluacion_data() {
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("sellJuGr");
        // Each level reads the costs seeded under its own code; SellJuGr is base plus 0.5, so
        // 13000 at 2.0 gives 2.5.
        QTest::newRow("regional: 13000") << QStringLiteral("REGIONAL") << QStringLiteral("2.5");
        QTest::newRow("provincial: 13100") << QStringLiteral("PROVINCIAL") << QStringLiteral("3.5");
        QTest::newRow("comunal: 13120") << QStringLiteral("COMUNAL") << QStringLiteral("4.5");
        QTest::newRow("nacional: 00000") << QStringLiteral("NACIONAL") << QString();
    }
    void costosDelNivelDeLaEvaluacion() {
        QFETCH(QString, nivel);
        QFETCH(QString, sellJuGr);
        costos(QStringLiteral("13000"), 2.0);
        costos(QStringLiteral("13100"), 3.0);
        costos(QStringLiteral("13120"), 4.0);
        if (sellJuGr.isEmpty())
            sellJuGr = nombre("SELECT SellJuGr FROM CostosUnitarios WHERE idCodigoLocal = '00000'");
        Proyecto p;
        p.resultado = con(p.resultado, {{"CostosUnitarios", nivel}});
        const auto r = ficha(p.guardar());
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(pruebas::LectorXlsx(r.ruta).valor(kHoja, "H53"), sellJuGr);
    }

    // Two projects on the same street section: each sheet shows its own project.
    void proyectosDelMismoTramoSeDistinguen() {
        costos(QStringLiteral("13120"), 4.0);
        Proyecto p;
        const qint64 primero = p.guardar();
        // The same object stores a second project with equal street and section; only the budget
        // differs, so each sheet must be found by project number and not by section.
        p.resultado = con(p.resultado, {{"Presupuesto", 999.0}});
        const qint64 segundo = p.guardar();
        QCOMPARE(pruebas::LectorXlsx(ficha(segundo).ruta).valor(kHoja, "C37"),
                 QStringLiteral("999"));
        QCOMPARE(pruebas::LectorXlsx(ficha(primero).ruta).valor(kHoja, "C37"),
                 QStringLiteral("8450"));
    }

    void fichaFallidaNoDejaLibro_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("causa");
        QTest::newRow("proyecto inexistente")
            << QStringLiteral("inexistente") << QStringLiteral("No se encontró el proyecto N° 999");
        QTest::newRow("sin resultado")
            << QStringLiteral("sin resultado")
            << QStringLiteral("No se encontró el resultado de la evaluación del proyecto");
        // Interrupted reads rely on the local file engine, so this row exists only when no server
        // is in use.
        if (!pruebas::probarPostgres())
            QTest::newRow("lectura del resultado interrumpida")
                << QStringLiteral("resultado ilegible")
                << QStringLiteral("No se pudo leer el resultado de la evaluación del proyecto");
        QTest::newRow("costos borrados")
            << QStringLiteral("sin costos")
            << QStringLiteral("No se encontraron los costos unitarios 13120 (nivel COMUNAL)");
        QTest::newRow("plantilla ausente")
            << QStringLiteral("sin plantilla") << QStringLiteral("No se encontró la plantilla");
        QTest::newRow("plantilla sin Hoja1")
            << QStringLiteral("sin Hoja1") << QStringLiteral("no tiene una hoja llamada «Hoja1»");
    }
    void fichaFallidaNoDejaLibro() {
        QFETCH(QString, caso);
        QFETCH(QString, causa);
        // Costs are seeded in every case except the one that tests their absence.
        if (caso != QLatin1String("sin costos"))
            costos(QStringLiteral("13120"), 4.0);
        qint64 id = Proyecto().guardar();
        QString plantilla = kFicha;
        pruebas::Sql q;
        if (caso == QLatin1String("inexistente"))
            id = 999;
        else if (caso == QLatin1String("sin resultado"))
            QVERIFY(q.exec(QStringLiteral("DELETE FROM ResultProcesam")));
        else if (caso == QLatin1String("resultado ilegible"))
            filasIlegibles(QStringLiteral("ResultProcesam"), {id, id});
        else if (caso == QLatin1String("sin plantilla"))
            plantilla = base->dir.filePath(QStringLiteral("FichaProyecto.xlsx"));
        else if (caso == QLatin1String("sin Hoja1"))
            plantilla = QStringLiteral(TELPA_DIR_FUENTES "/tests/formats/datos/SinHoja1.xlsx");
        const auto r = ficha(id, plantilla);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(causa), qPrintable(r.error));
        // A failed export returns no path and leaves the export folder empty.
        QVERIFY(r.ruta.isEmpty());
        QCOMPARE(archivos(carpeta), QStringList());
    }

    // A read that fails after its first row is a failure, not a shorter programme.
    void programaInterrumpidoNoDejaLibro() {
        if (pruebas::probarPostgres())
            QSKIP("Un servidor entrega el resultado entero o nada.");
        // Projects of the programme's year, whose rows in the programme are then unreadable.
        const qint64 primero = Proyecto().guardar();
        // Two rows are needed, so the failure comes after a row has already been returned.
        const qint64 segundo = Proyecto().guardar();
        filasIlegibles(QStringLiteral("ProgrInvComunal"), {primero, segundo});
        const auto r = programa(QStringLiteral("Ñuñoa"));
        QVERIFY(!r.ok());
        QVERIFY2(
            r.error.startsWith(QStringLiteral("No se pudo leer el programa comunal de la base")),
            qPrintable(r.error));
        QCOMPARE(archivos(carpeta), QStringList());
    }

    // n programme rows from row 15 by B/C (a missing ratio last), borders on B15:Q(14 + n),
    // the bold total line below, the year after the title. Projects not stored as included,
    // and other communes' projects, stay out. The commune name is bound, apostrophe and all.
    void programa_data() {
        QTest::addColumn<QString>("comuna");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QList<QVariant>>("razones"); // B/C of the included projects
        QTest::addColumn<QStringList>("orden");       // expected streets, top to bottom
        // O'Higgins, with its apostrophe, reaches the query as a bound value together with its own
        // code.
        QTest::newRow("n = 1") << QStringLiteral("O'Higgins") << QStringLiteral("11302")
                               << QList<QVariant>{1.2} << QStringList{"CALLE 0"};
        // Ratios 0.8, null and 2.4 for CALLE 0, 1 and 2 must list as CALLE 2, CALLE 0, CALLE 1:
        // descending ratio, with the missing ratio last.
        QTest::newRow("n = 3") << QStringLiteral("Ñuñoa") << QStringLiteral("13120")
                               << QList<QVariant>{0.8, kNulo, 2.4}
                               << QStringList{"CALLE 2", "CALLE 0", "CALLE 1"};
    }
    void programa() {
        QFETCH(QString, comuna);
        QFETCH(QString, codigo);
        QFETCH(QList<QVariant>, razones);
        QFETCH(QStringList, orden);
        // Budgets are 1000 × (i + 1), so CALLE 2 costs 3000, the value checked in F15.
        for (int i = 0; i < razones.size(); ++i) {
            Proyecto p;
            p.terreno = con(p.terreno, {{"idOficial", codigo},
                                        {"CalleCalz", QStringLiteral("CALLE %1").arg(i)}});
            p.resultado =
                con(p.resultado,
                    {{"BC", razones[i]}, {"InclProgram", true}, {"Presupuesto", 1000.0 * (i + 1)}});
            p.guardar();
        }
        Proyecto fuera; // ticked on screen perhaps, but not stored as included
        fuera.terreno = con(fuera.terreno, {{"idOficial", codigo}, {"CalleCalz", "NO INCLUIDA"}});
        fuera.resultado = con(fuera.resultado, {{"BC", 9.0}});
        fuera.guardar();
        Proyecto otra; // included, of another commune
        otra.terreno = con(otra.terreno, {{"idOficial", "13101"}, {"CalleCalz", "OTRA COMUNA"}});
        otra.resultado = con(otra.resultado, {{"BC", 9.0}, {"InclProgram", true}});
        otra.guardar();

        const auto r = programa(comuna);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Programme names carry the commune, the programme year and the export moment.
        QCOMPARE(QFileInfo(r.ruta).fileName(),
                 QStringLiteral("Programa comunal %1 2027 2026-12-12 10.30.00.xlsx").arg(comuna));
        pruebas::LectorXlsx x(r.ruta);
        const int n = int(orden.size());
        // Builds a cell reference such as "B15" from a column letter and a row number.
        const auto ref = [](const char* col, int fila) {
            return QStringLiteral("%1%2").arg(QLatin1String(col)).arg(fila).toStdString();
        };
        for (int i = 0; i < n; ++i)
            QCOMPARE(x.valor(kHoja, ref("B", 15 + i).c_str()), orden[i]);
        // Row 15 + n holds the total line and row 16 + n is left blank, so column B there has no
        // cell at all.
        QVERIFY(!x.celda(kHoja, ref("B", 16 + n).c_str()));

        // The first row, column by column as the view gives them.
        const QStringList fila15 = {orden[0],
                                    "NORTE",
                                    "PEDRO DE VALDIVIA",
                                    "LOS LEONES",
                                    x.valor(kHoja, "F15"),
                                    "RECAPADO ASFÁLTICO",
                                    "201",
                                    "202",
                                    "203",
                                    "204",
                                    "205",
                                    "206",
                                    "207",
                                    "5300",
                                    x.valor(kHoja, "P15"),
                                    "12.5"};
        // u'B' + c walks the letters B to Q for c from 0 to 15.
        for (int c = 0; c < 16; ++c) {
            const std::string r15 =
                QStringLiteral("%1%2").arg(QChar(u'B' + c)).arg(15).toStdString();
            QCOMPARE(x.valor(kHoja, r15.c_str()), fila15[c]);
        }
        if (n == 3) {
            QCOMPARE(x.valor(kHoja, "F15"), QStringLiteral("3000")); // CALLE 2
            QCOMPARE(x.valor(kHoja, "P15"), QStringLiteral("2.4"));
            // P17 is the third row for n = 3, the project without a ratio.
            QVERIFY(!x.celda(kHoja, "P17").first_child()); // missing ratio: empty, last row
        }
        QCOMPARE(x.formatoNumero(kHoja, "P15"), 2); // the column's B/C format

        // N° is the priority order, as a number.
        for (int i = 0; i < n; ++i) {
            // The priority number is written as a numeric cell, 1 to n.
            QCOMPARE(x.valor(kHoja, ref("A", 15 + i).c_str()), QString::number(i + 1));
            QVERIFY(!x.celda(kHoja, ref("A", 15 + i).c_str()).attribute("t"));
        }
        // The total line carries no number in column A.
        QVERIFY(!x.celda(kHoja, ref("A", 15 + n).c_str()));

        // Lines: left and right on every cell of A to Q, a rule between rows, the last row
        // closed below.
        const auto lados = [&](const std::string& r) {
            QStringList l;
            for (const char* s : {"left", "right", "top", "bottom"})
                l << x.lado(kHoja, r.c_str(), s);
            return l.join(u',');
        };
        for (int f = 15; f < 15 + n; ++f) {
            // The first data row adds no top line of its own; each later row gets a thin rule
            // above it.
            const QString arriba = f > 15 ? QStringLiteral("thin") : QString();
            for (const char* col : {"A", "B", "H", "Q"})
                QCOMPARE(lados(ref(col, f)), QStringLiteral("thin,thin,%1,thin").arg(arriba));
            // Column R lies outside the table and must stay without borders.
            QCOMPARE(lados(ref("R", f)), QStringLiteral(",,,"));
        }

        // The signature block follows the total line, merged areas and heights with it.
        QCOMPARE(x.valor(kHoja, ref("B", 17 + n).c_str()), QStringLiteral("Elaborado por:"));
        QCOMPARE(x.valor(kHoja, ref("F", 17 + n).c_str()), QStringLiteral("Cargo:"));
        QCOMPARE(x.valor(kHoja, ref("H", 17 + n).c_str()), QStringLiteral("Firma:"));
        QCOMPARE(x.valor(kHoja, ref("A", 19 + n).c_str()),
                 QStringLiteral("V°B° Director(a) de Obras:"));
        QCOMPARE(x.lado(kHoja, ref("C", 17 + n).c_str(), "bottom"), QStringLiteral("thin"));
        QStringList uniones;
        for (const auto& u : x.xml(kHoja).select_nodes("//mergeCell"))
            uniones << QString::fromUtf8(u.node().attribute("ref").value());
        // Merged areas move with the block, for example C20:E20 and A22:C22 when n = 3.
        QVERIFY2(uniones.contains(QStringLiteral("C%1:E%1").arg(17 + n)) &&
                     uniones.contains(QStringLiteral("A%1:C%1").arg(19 + n)),
                 qPrintable(uniones.join(u' ')));
        const std::string filaFirma = "//row[@r='" + std::to_string(17 + n) + "']";
        QCOMPARE(x.xml(kHoja).select_node(filaFirma.c_str()).node().attribute("ht").as_double(),
                 36.0);

        // Total line.
        const std::string d = ref("D", 15 + n), f = ref("F", 15 + n);
        QCOMPARE(x.valor(kHoja, d.c_str()), QStringLiteral("COSTO TOTAL PROGRAMA (UF)"));
        // The sum covers exactly the project rows: SUM(F15:F17) when n = 3.
        QCOMPARE(QString::fromUtf8(x.celda(kHoja, f.c_str()).child("f").text().get()),
                 QStringLiteral("SUM(F15:F%1)").arg(14 + n));
        // Written as a formula with no stored result.
        QVERIFY(!x.celda(kHoja, f.c_str()).child("v"));
        QVERIFY(x.negrita(kHoja, d.c_str()) && x.negrita(kHoja, f.c_str()));
        QCOMPARE(lados(f), QStringLiteral(",,,"));

        // Header, selection, protection.
        QCOMPARE(
            x.valor(kHoja, "A2"),
            QStringLiteral(
                "PROGRAMA COMUNAL DE CONSERVACIÓN DE PAVIMENTOS URBANOS - POSTULACIÓN AÑO 2027"));
        QCOMPARE(x.valor(kHoja, "C5"), QStringLiteral("Metropolitana"));
        QCOMPARE(x.valor(kHoja, "C6"), QStringLiteral("Santiago"));
        QCOMPARE(x.valor(kHoja, "C7"), comuna);
        // The sheet opens with A1 selected.
        const auto sel = x.xml(kHoja).select_node("//sheetView/selection").node();
        QCOMPARE(sel.attribute("activeCell").value(), std::string("A1"));
        QCOMPARE(x.xml(kHoja)
                     .select_node("/worksheet/sheetProtection")
                     .node()
                     .attribute("password")
                     .value(),
                 std::string("C8A5"));
    }

    void programaSinProyectosNoDejaLibro() {
        Proyecto p; // saved but not included
        p.guardar();
        const auto r = programa(QStringLiteral("Ñuñoa"));
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(
                     QStringLiteral("La comuna Ñuñoa no tiene proyectos incluidos en el programa")),
                 qPrintable(r.error));
        QCOMPARE(archivos(carpeta), QStringList());
        // With a missing template, the error names the template even though the commune also has
        // no included projects.
        const auto sinPlantilla =
            programa(QStringLiteral("Ñuñoa"), base->dir.filePath(QStringLiteral("no.xlsx")));
        QVERIFY(sinPlantilla.error.contains(QStringLiteral("No se encontró la plantilla")));
    }

    // Both workbooks print on Carta, one page wide and as many tall as needed, with a
    // binding margin, the commune in the header and the date of issue and page numbers in
    // the footer; the programme repeats its column headings on every page.
    void impresion_data() {
        QTest::addColumn<bool>("esPrograma");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("encabezado");
        QTest::addColumn<QString>("titulos");
        // Fields in order: paper size, orientation, one page wide, fitToHeight 0 for as many pages
        // as needed, the fit flag and a 2.5 cm left margin. Rows 13 and 14 repeat as titles on
        // every page.
        QTest::newRow("programa")
            << true << QStringLiteral("1 landscape ancho 1 alto 0 ajuste 1 izquierdo 2.5")
            << QStringLiteral("&LMunicipalidad de Ñuñoa&RPrograma comunal de conservación de "
                              "pavimentos urbanos")
            << QStringLiteral("Hoja1!$13:$14");
        QTest::newRow("ficha") << false
                               << QStringLiteral("1 portrait ancho 1 alto 0 ajuste 1 izquierdo 2.5")
                               << QStringLiteral("&LMunicipalidad de Ñuñoa&RFicha de proyecto")
                               << QString();
    }
    void impresion() {
        QFETCH(bool, esPrograma);
        Proyecto p;
        // Included, so the programme has a row; NACIONAL, so no costs need seeding.
        p.resultado = con(p.resultado, {{"InclProgram", true}, {"CostosUnitarios", "NACIONAL"}});
        const qint64 id = p.guardar();
        const auto r = esPrograma ? programa(QStringLiteral("Ñuñoa")) : ficha(id);
        QVERIFY2(r.ok(), qPrintable(r.error));
        pruebas::LectorXlsx x(r.ruta);
        // QTEST compares with the current row's "pagina" column; the leading :: selects the free
        // helper over the slot of the same name.
        QTEST(::impresion(x), "pagina");
        const auto hf = x.xml(kHoja).select_node("/worksheet/headerFooter").node();
        QTEST(QString::fromUtf8(hf.child("oddHeader").text().get()), "encabezado");
        QCOMPARE(QString::fromUtf8(hf.child("oddFooter").text().get()),
                 QStringLiteral("&LEmitido el 12-12-2026&RPágina &P de &N"));
        QTEST(nombreDefinido(x, "_xlnm.Print_Titles"), "titulos");
        // The workbook's instructions give the password.
        QVERIFY(x.texto("xl/sharedStrings.xml").find("La contraseña es KUMT") != std::string::npos);
    }

    // The page shows the tables of the section's pavement only; every cell of both is still
    // written, and the printed tables read them.
    void fichaMuestraSuPavimento_data() {
        QTest::addColumn<QString>("pavimento");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("oculto");
        QTest::newRow("asfalto") << QStringLiteral("ASFALTO") << QStringLiteral("BloqueAsfalto")
                                 << QStringLiteral("BloqueHormigon");
        QTest::newRow("hormigón") << QStringLiteral("HORMIGÓN") << QStringLiteral("BloqueHormigon")
                                  << QStringLiteral("BloqueAsfalto");
    }
    void fichaMuestraSuPavimento() {
        QFETCH(QString, pavimento);
        QFETCH(QString, visible);
        QFETCH(QString, oculto);
        Proyecto p;
        p.terreno = con(p.terreno, {{"TipoPav", pavimento}});
        p.resultado = con(p.resultado, {{"CostosUnitarios", "NACIONAL"}});
        const auto r = ficha(p.guardar());
        QVERIFY2(r.ok(), qPrintable(r.error));
        pruebas::LectorXlsx x(r.ruta);
        // Turns a defined row range into its first and last row numbers by dropping the sheet name
        // and the '$' signs. A missing name gives (0, 0), which fails the check right after.
        const auto filas = [&](const QString& n) {
            const QString t = nombreDefinido(x, n.toLatin1().constData());
            const QStringList extremos = t.mid(t.indexOf(u'!') + 1).remove(u'$').split(u':');
            return std::pair{extremos.value(0).toInt(), extremos.value(1).toInt()};
        };
        const auto [v1, v2] = filas(visible);
        const auto [o1, o2] = filas(oculto);
        // Both blocks lie below row 31, and rows 5 to 31 hold the common data, always shown.
        QVERIFY(v1 > 31 && v2 >= v1 && o1 > 31 && o2 >= o1);
        for (int f = v1; f <= v2; ++f)
            QVERIFY2(!filaOculta(x, f), qPrintable(QString::number(f)));
        for (int f = o1; f <= o2; ++f)
            QVERIFY2(filaOculta(x, f), qPrintable(QString::number(f)));
        for (int f = 5; f <= 31; ++f)
            QVERIFY2(!filaOculta(x, f), qPrintable(QString::number(f)));
        // Cells of both pavement tables are written whichever one is shown.
        for (const char* ref : {"B37", "F37", "I37", "L37", "E44", "J44", "K44", "M44", "O44",
                                "E48", "L48", "H53", "H55", "M53", "M56"})
            QVERIFY2(!x.valor(kHoja, ref).isEmpty(), ref);
        // The printed tables read the written cells: the concrete sealing quantity and the
        // asphalt patching unit cost, whichever pavement shows.
        QCOMPARE(QString::fromUtf8(x.celda(kHoja, "F60").child("f").text().get()),
                 QStringLiteral("IF(F37=\"\",\"\",F37)"));
        QCOMPARE(QString::fromUtf8(x.celda(kHoja, "G71").child("f").text().get()),
                 QStringLiteral("IF(M55=\"\",\"\",M55)"));
    }

    // The command refuses with status 1 what is not stored and with 2 what cannot run; it
    // leaves no file, and an existing output as it was.
    void ordenQueNoPuede_data() {
        // In "pedido", ID stands for the stored project's number, BASE for the database file, and
        // an empty template picks the default for the kind of export.
        QTest::addColumn<QStringList>("pedido"); // que, comuna, ano, proyecto, salida, plantilla
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("mensaje");
        const QString bien = QStringLiteral("libro.xlsx");
        // Status 1 rows ask for data the database lacks; status 2 rows cannot run at all.
        QTest::newRow("programa vacío") << QStringList{"programa", "13101", "", "", bien, ""} << 1
                                        << QStringLiteral("no tiene proyectos incluidos");
        QTest::newRow("comuna inexistente")
            << QStringList{"programa", "99999", "", "", bien, ""} << 1
            << QStringLiteral("No hay una comuna de código 99999");
        QTest::newRow("proyecto inexistente")
            << QStringList{"ficha", "", "", "4242", bien, ""} << 1
            << QStringLiteral("No se encontró el proyecto N° 4242");
        QTest::newRow("plantilla ausente")
            << QStringList{"programa", "13120", "", "", bien, "no-existe.xlsx"} << 2
            << QStringLiteral("No se encontró la plantilla");
        QTest::newRow("plantilla dañada") << QStringList{"ficha", "", "", "ID", bien, "danada.xlsx"}
                                          << 2 << QStringLiteral("está dañada");
        QTest::newRow("carpeta inexistente")
            << QStringList{"programa", "13120", "", "", "no/hay/libro.xlsx", ""} << 2
            << QStringLiteral("No existe la carpeta");
        // Only a file can be written over; a server is no file.
        if (!pruebas::probarPostgres())
            QTest::newRow("salida en la base de datos")
                << QStringList{"programa", "13120", "", "", "BASE", ""} << 2
                << QStringLiteral("es la base de datos de casos");
        QTest::newRow("salida sin .xlsx") << QStringList{"ficha", "", "", "ID", "libro.csv", ""}
                                          << 2 << QStringLiteral("debe terminar en .xlsx");
        QTest::newRow("qué exportar") << QStringList{"fichas", "", "", "ID", bien, ""} << 2
                                      << QStringLiteral("Indique qué exportar");
        QTest::newRow("año mal escrito") << QStringList{"programa", "13120", "27", "", bien, ""}
                                         << 2 << QStringLiteral("4 dígitos");
        QTest::newRow("proyecto en el programa")
            << QStringList{"programa", "13120", "", "ID", bien, ""} << 2
            << QStringLiteral("--proyecto es una opción de telpavidu exportar ficha");
        QTest::newRow("falta la comuna") << QStringList{"programa", "", "", "", bien, ""} << 2
                                         << QStringLiteral("Indique la comuna");
    }
    void ordenQueNoPuede() {
        QFETCH(QStringList, pedido);
        QFETCH(int, estado);
        QFETCH(QString, mensaje);
        // Ñuñoa, 13120, has one included project, so the failures below come from the request and
        // not from an empty programme.
        Proyecto p; // included in Ñuñoa's programme
        p.resultado = con(p.resultado, {{"InclProgram", true}, {"CostosUnitarios", "NACIONAL"}});
        const qint64 id = p.guardar();
        // A file that exists under the template's name but is not a complete workbook.
        const QString danada = base->dir.filePath(QStringLiteral("danada.xlsx"));
        QFile d(danada);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("PK\3\4 cortado");
        d.close();
        // Maps BASE to the database's own file and keeps an empty value empty; any other value
        // becomes a path inside the temporary folder.
        const auto ruta = [&](const QString& v) {
            if (v == QLatin1String("BASE"))
                return Module1::conexion().databaseName();
            return v.isEmpty() ? v : base->dir.filePath(v);
        };
        for (QString& v : pedido)
            v.replace(QLatin1String("ID"), QString::number(id));
        const QString salidaLibro = ruta(pedido[4]);
        // An output that does not exist yet is given known content when its folder exists, so the
        // end check can prove that a refused export left it as it was. An existing output, the
        // database file, is left untouched, and antes stays empty.
        const QByteArray antes = QFile::exists(salidaLibro) ? QByteArray() : QByteArray("previo");
        if (!antes.isEmpty() && QDir().exists(QFileInfo(salidaLibro).absolutePath())) {
            QFile previo(salidaLibro);
            QVERIFY(previo.open(QIODevice::WriteOnly));
            previo.write(antes);
        }
        // Listed before the run, so any new file, temporary or not, shows up in the comparison
        // afterwards.
        const QStringList antesEnCarpeta = archivos(base->dir.path());

        QString salida, errores;
        QTextStream out(&salida), err(&errores);
        // A fixed clock keeps any time-based name the same as in the other tests.
        platform::RelojFijo reloj{kMomento};
        const QString plantilla = !pedido[5].isEmpty()                     ? ruta(pedido[5])
                                  : pedido[0] == QLatin1String("programa") ? kPrograma
                                                                           : kFicha;
        const int r = plan::exportarDesdeOrden(
            {pedido[0], pedido[1], pedido[2], pedido[3], salidaLibro, plantilla}, reloj, out, err,
            Module1::conexion());
        QCOMPARE(r, estado);
        QVERIFY2(errores.contains(mensaje), qPrintable(errores));
        // Standard output stays empty on failure; all messages go to the error stream.
        QVERIFY(salida.isEmpty());
        QCOMPARE(archivos(base->dir.path()), antesEnCarpeta);
        // The database file changes on its own as it is used, so only real workbook outputs are
        // compared byte for byte.
        if (salidaLibro != Module1::conexion().databaseName() && QFile::exists(salidaLibro)) {
            QFile f(salidaLibro);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), antes);
        }
    }

    // Exports within the same second get their own files; names keep only safe characters.
    void exportacionesNoSePisan() {
        Proyecto p;
        p.terreno = con(p.terreno, {{"CalleCalz", "PASAJE 3/4: \"EL SOL\""}});
        p.resultado = con(p.resultado, {{"InclProgram", true}, {"CostosUnitarios", "NACIONAL"}});
        const qint64 id = p.guardar();
        const auto a = programa(QStringLiteral("Ñuñoa"));
        // A second export in the same second gets " (2)" before the extension instead of replacing
        // the first file.
        const auto b = programa(QStringLiteral("Ñuñoa"));
        const auto c = ficha(id);
        QVERIFY(a.ok() && b.ok() && c.ok());
        QCOMPARE(QFileInfo(b.ruta).fileName(),
                 QStringLiteral("Programa comunal Ñuñoa 2027 2026-12-12 10.30.00 (2).xlsx"));
        // '/', ':' and '"' each become '_': PASAJE 3/4: "EL SOL" turns into PASAJE 3_4_ _EL SOL_.
        QCOMPARE(QFileInfo(c.ruta).fileName(),
                 QStringLiteral("Ficha proyecto %1 PASAJE 3_4_ _EL SOL_ 2026-12-12 10.30.00.xlsx")
                     .arg(id));
        // Two programmes and one sheet make three files.
        QCOMPARE(archivos(carpeta).size(), 3);
    }

    // Printed as LibreOffice prints them, neither workbook cuts a word across two lines: the
    // action "REPAVIMENTACIÓN", a carriageway "PONIENTE", a street with a word longer than its
    // column. Needs LibreOffice and poppler (tools/revisar_impresion.py); skipped without them.
    void impresoSinPalabrasCortadas() {
        if (pruebas::probarPostgres())
            QSKIP("la impresión no depende del motor; se revisa con el archivo");
        // Each tool is looked up on the PATH, and the test is skipped, not failed, when any one is
        // missing.
        for (const char* programa : {"python3", "libreoffice", "pdftotext", "pdftoppm"})
            if (QStandardPaths::findExecutable(QLatin1String(programa)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("falta %1 para imprimir los libros")
                                     .arg(QLatin1String(programa))));
        costos(QStringLiteral("13120"), 4.0);
        qint64 id = 0;
        // Three long-worded projects in the programme; the sheet is printed for the last one
        // stored.
        for (const auto& [calle, calzada, accion] :
             {std::tuple{"AVENIDA PRESIDENTE JORGE ALESSANDRI RODRÍGUEZ", "PONIENTE",
                         "REPAVIMENTACIÓN"},
              std::tuple{"CIRCUNVALACIÓN AMÉRICO VESPUCIO", "ORIENTE", "RECAPADO ASFÁLTICO"},
              std::tuple{"PASAJE LOS AROMOS", "ÚNICA", "REPAVIMENTACIÓN"}}) {
            Proyecto p;
            p.terreno = con(p.terreno, {{"CalleCalz", calle},
                                        {"IdentifCalz", calzada},
                                        {"InicioTramo", "INDEPENDENCIA"},
                                        {"FinTramo", "CONSTITUCIÓN"}});
            p.resultado = con(p.resultado, {{"PolMantenc", accion}, {"InclProgram", true}});
            id = p.guardar();
        }
        const auto a = programa(QStringLiteral("Ñuñoa"));
        const auto b = ficha(id);
        QVERIFY2(a.ok() && b.ok(), qPrintable(a.error + b.error));
        QProcess revision;
        revision.setProcessChannelMode(QProcess::MergedChannels);
        revision.start(
            QStringLiteral("python3"),
            {QStringLiteral(TELPA_DIR_FUENTES "/tools/revisar_impresion.py"), a.ruta, b.ruta});
        // Printing through LibreOffice can be slow, so the script gets five minutes.
        QVERIFY(revision.waitForFinished(300000));
        const QString informe = QString::fromUtf8(revision.readAll());
        QVERIFY2(revision.exitCode() == 0, qPrintable(informe));
        // The script reports this phrase once for each clean workbook, so two means both passed.
        QCOMPARE(informe.count(QStringLiteral("ninguna palabra cortada")), 2);
    }

    // After a workbook is written the user is told where it went and may open it or its
    // folder; without a spreadsheet program the folder is still offered.
    void libroGuardado_data() {
        QTest::addColumn<bool>("puedeAbrir");
        QTest::addColumn<QStringList>("elecciones");
        // "abiertos" records every open request, including an open that fails.
        QTest::addColumn<QStringList>("abiertos"); // "libro" or "carpeta", in order
        QTest::addColumn<int>("mensajes");
        QTest::newRow("Abrir") << true << QStringList{"Abrir"} << QStringList{"libro"} << 1;
        QTest::newRow("Abrir carpeta")
            << true << QStringList{"Abrir carpeta"} << QStringList{"carpeta"} << 1;
        QTest::newRow("Cerrar") << true << QStringList{"Cerrar"} << QStringList{} << 1;
        QTest::newRow("sin hoja de cálculo, abrir carpeta")
            << false << QStringList{"Abrir", "Abrir carpeta"} << QStringList{"libro", "carpeta"}
            << 3; // the choice, the choice again without "Abrir", the folder that did not open
        // Opening fails, the second message offers only the folder and Cerrar, and Cerrar ends it
        // after two messages.
        QTest::newRow("sin hoja de cálculo, cerrar")
            << false << QStringList{"Abrir", "Cerrar"} << QStringList{"libro"} << 2;
    }
    void libroGuardado() {
        QFETCH(bool, puedeAbrir);
        QFETCH(QStringList, elecciones);
        QFETCH(QStringList, abiertos);
        platform::PlataformaFalsa falsa;
        platform::Plataforma p = falsa.plataforma();
        // Set before the notice runs, because the choice of follow-up message depends on it.
        falsa.escritorio.puedeAbrir = puedeAbrir;
        // Button answers are queued and used in the order the messages appear.
        for (const QString& e : elecciones)
            falsa.mensajes.elegirBoton(e);
        const QString ruta = QDir(carpeta).filePath(QStringLiteral("Programa.xlsx"));
        plan::avisarLibroGuardado(ruta, p);

        QTEST(int(falsa.mensajes.mostrados.size()), "mensajes");
        const platform::MensajeMostrado& m = falsa.mensajes.mostrados.first();
        QCOMPARE(m.tipo, platform::MensajeMostrado::Tipo::Eleccion);
        // The path is shown with the platform's native separators.
        QCOMPARE(m.texto, QStringLiteral("Libro guardado en ") + QDir::toNativeSeparators(ruta));
        QCOMPARE(m.botones, (QStringList{"Abrir", "Abrir carpeta", "Cerrar"}));
        if (!puedeAbrir) {
            const platform::MensajeMostrado& otra = falsa.mensajes.mostrados.at(1);
            // The follow-up message repeats the first text and then adds the explanation.
            QVERIFY(otra.texto.startsWith(m.texto));
            QVERIFY(otra.texto.contains(QStringLiteral("hojas de cálculo")));
            QCOMPARE(otra.botones, (QStringList{"Abrir carpeta", "Cerrar"}));
        }
        QStringList esperados;
        for (const QString& a : abiertos)
            esperados << (a == QLatin1String("libro") ? ruta : QFileInfo(ruta).absolutePath());
        QCOMPARE(falsa.escritorio.abiertos, esperados);
    }

    // From a window: the user names the workbook in the save dialog, which starts in the folder
    // of the last export; a cancelled dialog or a failed export leaves no file.
    void exportarConDialogo() {
        // Settings are redirected to a temporary folder, so the remembered export folder starts
        // empty and the user's own settings are never touched.
        QTemporaryDir preferencias;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferencias.path());
        Proyecto p;
        p.resultado = con(p.resultado, {{"InclProgram", true}, {"CostosUnitarios", "NACIONAL"}});
        p.guardar();
        platform::PlataformaFalsa falsa;
        platform::Plataforma plataforma = falsa.plataforma();
        const plan::AmbitoPrograma ambito{QStringLiteral("Metropolitana"),
                                          QStringLiteral("Santiago"), QStringLiteral("Ñuñoa"),
                                          QStringLiteral("2027")};
        // The writer receives the output the dialog allowed and exports the programme to it.
        const auto escribir = [&](const platform::SalidaPermitida& salida) {
            return plan::exportarPrograma(ambito, salida, kMomento, Module1::conexion(), kPrograma);
        };
        const QString elegida = base->dir.filePath(QStringLiteral("Otra carpeta/Mi programa.xlsx"));
        QVERIFY(QDir().mkpath(QFileInfo(elegida).absolutePath()));

        // Cancelled: nothing written, nothing said.
        QCOMPARE(plan::exportarConDialogo(plataforma, QStringLiteral("Exportar"),
                                          plan::nombreLibroPrograma(ambito), {kPrograma}, escribir),
                 QString());
        QVERIFY(falsa.mensajes.mostrados.isEmpty());

        // The chosen path is queued along with the answer to the notice that follows a successful
        // save.
        falsa.escritorio.elegidos << elegida;
        falsa.mensajes.elegirBoton(QStringLiteral("Cerrar"));
        QCOMPARE(plan::exportarConDialogo(plataforma, QStringLiteral("Exportar"),
                                          plan::nombreLibroPrograma(ambito), {kPrograma}, escribir),
                 elegida);
        QVERIFY(pruebas::LectorXlsx(elegida).valido());
        QCOMPARE(falsa.mensajes.ultimoTexto(),
                 QStringLiteral("Libro guardado en ") + QDir::toNativeSeparators(elegida));
        // Cerrar opens neither the workbook nor its folder.
        QCOMPARE(falsa.escritorio.abiertos, QStringList());

        // The next dialog proposes its name in that folder; a failure writes nothing there.
        falsa.escritorio.elegidos << QFileInfo(elegida).absolutePath() + QStringLiteral("/b.xlsx");
        // Fails without writing, standing in for a broken template.
        const auto falla = [](const platform::SalidaPermitida&) {
            return plan::ResultadoExportacion{
                {}, QStringLiteral("La plantilla está dañada."), false};
        };
        QCOMPARE(plan::exportarConDialogo(plataforma, QStringLiteral("Exportar"),
                                          plan::nombreLibroPrograma(ambito), {kPrograma}, falla),
                 QString());
        // The proposed name is the programme's default name, placed in the folder of the last
        // successful export.
        QCOMPARE(falsa.escritorio.propuestos.last(),
                 QFileInfo(elegida).absolutePath() +
                     QStringLiteral("/Programa comunal Ñuñoa 2027.xlsx"));
        QCOMPARE(falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Error);
        // The failed export adds nothing beside the earlier workbook.
        QCOMPARE(archivos(QFileInfo(elegida).absolutePath()), QStringList{"Mi programa.xlsx"});

        // The template is no output.
        falsa.escritorio.elegidos << kPrograma;
        const qsizetype antes = falsa.mensajes.mostrados.size();
        QCOMPARE(plan::exportarConDialogo(plataforma, QStringLiteral("Exportar"),
                                          plan::nombreLibroPrograma(ambito), {kPrograma}, escribir),
                 QString());
        QCOMPARE(falsa.mensajes.mostrados.size(), antes + 1);
        QCOMPARE(falsa.mensajes.mostrados.last().tipo, platform::MensajeMostrado::Tipo::Error);
    }
};

TELPA_PRUEBA(TestExportar)
#include "TestExportar.moc"
