/*
 * Defines the case database's schema as an ordered list of statements in the embedded engine's
 * dialect, which Dialecto translates for a server. sentenciasEsquema returns tables, indexes and
 * views in creation order, taking four tables and the inspection indexes from their own functions.
 * Those use IF NOT EXISTS, so running them where the object already exists changes nothing.
 * tablasDeclaradas reports tables in this list order; copiarBase deletes in reverse of it and
 * copies forward, so a table must follow every table it references. objetosRequeridos names ten of
 * the schema's tables and views.
 */
#include "db/Esquema.h"

namespace db {

QStringList sentenciasEsquema() {
    // Tramos precedes InformacionTerreno, whose idTramo refers to it, and InformacionTerreno
    // precedes InformacionProcesada, ResultProcesam and Ejecuciones; each view follows the tables
    // it joins. LocColect, Seleccionado and InclProgram match the 0/1 pattern and become BOOLEAN
    // on a server. The two AUTOINCREMENT keys, idProyecto and idTramo, are the ones
    // ajustarNumeracion renumbers. InfoFichaProy derives keys with substr: for idOficial 13101,
    // the province is 131 and the region code is 13 followed by 000.
    return QStringList{
               QStringLiteral("CREATE TABLE Regiones ("
                              " NombreRegion TEXT NOT NULL UNIQUE,"
                              " Codigo TEXT NOT NULL,"
                              " Ordenador INTEGER NOT NULL)"),
               // The project-sheet view reaches a project's region through this code.
               QStringLiteral("CREATE INDEX RegionesCodigo ON Regiones (Codigo)"),
               QStringLiteral("CREATE TABLE Provincias ("
                              " idProvincia TEXT NOT NULL PRIMARY KEY,"
                              " NombreProvincia TEXT NOT NULL UNIQUE,"
                              " Codigo TEXT NOT NULL)"),
               QStringLiteral("CREATE TABLE Comunas ("
                              " idOficial TEXT NOT NULL PRIMARY KEY,"
                              " NombreComuna TEXT NOT NULL UNIQUE)"),
               QStringLiteral("CREATE TABLE IndicesModificados ("
                              " NomPolitica TEXT NOT NULL,"
                              " idCasoTipico TEXT NOT NULL,"
                              " IdenticoCT TEXT,"
                              " AnoPolitica TEXT,"
                              " BNA REAL,"
                              " BC REAL,"
                              " TIR REAL,"
                              " MejBNA REAL,"
                              " MejBC REAL,"
                              " MejTIR REAL)"),
               QStringLiteral("CREATE INDEX IndicesModificadosCaso"
                              " ON IndicesModificados (idCasoTipico, NomPolitica)"),
               tablaOrigenIndicadores(),
               QStringLiteral("CREATE TABLE CostosUnitarios ("
                              " idCodigoLocal TEXT NOT NULL COLLATE NOCASE,"
                              " SellAsf REAL,"
                              " Bacheo REAL,"
                              " Recapado REAL,"
                              " RehabAsf REAL,"
                              " SellJuGr REAL,"
                              " ReemParLos REAL,"
                              " RehabHCV REAL)"),
               QStringLiteral(
                   "CREATE INDEX CostosUnitariosClave ON CostosUnitarios (idCodigoLocal)"),
               tablaTramos(),
               QStringLiteral("CREATE TABLE InformacionTerreno ("
                              " idProyecto INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " idOficial TEXT,"
                              " Localidad TEXT,"
                              " AnoInform TEXT,"
                              " CalleCalz TEXT,"
                              " IdentifCalz TEXT,"
                              " InicioTramo TEXT,"
                              " FinTramo TEXT,"
                              " LargTramo REAL,"
                              " AnchoTramo REAL,"
                              " NoPistas REAL,"
                              " TipoPav TEXT,"
                              " EstadoPav TEXT,"
                              " GrieFisu REAL,"
                              " ReempLosas REAL,"
                              " NoLosas REAL,"
                              " AnchoLosas REAL,"
                              " LargoLosas REAL,"
                              " EstadoSellos TEXT,"
                              " baches REAL,"
                              " Grietas REAL,"
                              " Desprendim REAL,"
                              " Ahuellam TEXT,"
                              " Rugosidad TEXT,"
                              " VLfp REAL,"
                              " BUfp REAL,"
                              " C2Efp REAL,"
                              " \"C+2Efp\" REAL,"
                              " VLpp REAL,"
                              " BUpp REAL,"
                              " C2Epp REAL,"
                              " \"C+2Epp\" REAL,"
                              " LocColect INTEGER NOT NULL DEFAULT 0 CHECK (LocColect IN (0, 1)),"
                              // The inspection: its section, its application year and the day the
                              // survey was made (yyyy-MM-dd); AnoInform is the day it was stored.
                              " idTramo INTEGER REFERENCES Tramos (idTramo),"
                              " AnoPostulacion INTEGER,"
                              " FechaInspeccion TEXT)"),
               QStringLiteral(
                   "CREATE INDEX InformacionTerrenoComuna ON InformacionTerreno (idOficial)"),
               QStringLiteral("CREATE TABLE InformacionProcesada ("
                              " idProyecto INTEGER NOT NULL PRIMARY KEY"
                              "  REFERENCES InformacionTerreno (idProyecto) ON DELETE CASCADE,"
                              " IndiceGr REAL,"
                              " C1 REAL,"
                              " C2 REAL,"
                              " C3 REAL,"
                              " P REAL,"
                              " TMDA REAL,"
                              " VP REAL,"
                              " CasoTipo TEXT,"
                              " PolSugerida TEXT)"),
               QStringLiteral(
                   "CREATE TABLE ResultProcesam ("
                   " idProyecto INTEGER NOT NULL"
                   "  REFERENCES InformacionTerreno (idProyecto) ON DELETE CASCADE,"
                   " PolMantenc TEXT,"
                   " ReferidoPol TEXT,"
                   " AnoPol TEXT,"
                   " BNA REAL,"
                   " BC REAL,"
                   " TIR REAL,"
                   " SelloJunt REAL NOT NULL DEFAULT 0,"
                   " ReemplLosas REAL NOT NULL DEFAULT 0,"
                   " RepavHCV REAL NOT NULL DEFAULT 0,"
                   " SelloSuperf REAL NOT NULL DEFAULT 0,"
                   " Recapado REAL NOT NULL DEFAULT 0,"
                   " Bacheo REAL NOT NULL DEFAULT 0,"
                   " RepavAsf REAL NOT NULL DEFAULT 0,"
                   " Presupuesto REAL,"
                   " CostosUnitarios TEXT,"
                   " Seleccionado INTEGER NOT NULL DEFAULT 0 CHECK (Seleccionado IN (0, 1)),"
                   " InclProgram INTEGER NOT NULL DEFAULT 0 CHECK (InclProgram IN (0, 1)),"
                   // Fingerprints of the unit costs and indicators the result was computed
                   // with; null for a project stored before they were recorded.
                   " HuellaCostos TEXT,"
                   " HuellaIndicadores TEXT)"),
               QStringLiteral("CREATE INDEX ResultProcesamProyecto ON ResultProcesam (idProyecto)"),
               tablaPresupuestoPrograma(),
               tablaEjecuciones(),
               QStringLiteral(
                   "CREATE VIEW ProgrInvComunal AS SELECT"
                   " t.CalleCalz, t.IdentifCalz, t.InicioTramo, t.FinTramo, r.Presupuesto, "
                   "r.PolMantenc,"
                   " r.SelloJunt, r.ReemplLosas, r.RepavHCV, r.SelloSuperf, r.Recapado, r.Bacheo,"
                   " r.RepavAsf, r.BNA, r.BC, r.TIR, t.idProyecto, r.InclProgram, c.NombreComuna,"
                   " t.idOficial"
                   " FROM InformacionTerreno t"
                   " JOIN ResultProcesam r ON r.idProyecto = t.idProyecto"
                   " JOIN Comunas c ON c.idOficial = t.idOficial"),
               QStringLiteral(
                   "CREATE VIEW InfoFichaProy AS SELECT"
                   " t.idProyecto, g.NombreRegion, v.NombreProvincia, c.NombreComuna, t.Localidad,"
                   " t.CalleCalz, t.IdentifCalz, t.InicioTramo, t.FinTramo, t.LargTramo, "
                   "t.AnchoTramo,"
                   " t.NoPistas, t.TipoPav, t.EstadoPav, t.LocColect,"
                   " p.IndiceGr, p.C1, p.C2, p.C3, p.P, p.TMDA, p.VP, p.CasoTipo, p.PolSugerida"
                   " FROM InformacionTerreno t"
                   " LEFT JOIN InformacionProcesada p ON p.idProyecto = t.idProyecto"
                   " LEFT JOIN Comunas c ON c.idOficial = t.idOficial"
                   " LEFT JOIN Provincias v ON v.idProvincia = substr(t.idOficial, 1, 3)"
                   " LEFT JOIN Regiones g ON g.Codigo = substr(t.idOficial, 1, 2) || '000'"),
           } +
           indicesInspecciones();
}

// idTramo is numbered by the database. UNIQUE (idOficial, Clave) lets a Clave appear once per
// idOficial, though it may repeat across different idOficial values.
QString tablaTramos() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS Tramos ("
                          " idTramo INTEGER PRIMARY KEY AUTOINCREMENT,"
                          " idOficial TEXT NOT NULL,"
                          " CalleCalz TEXT,"
                          " IdentifCalz TEXT,"
                          " InicioTramo TEXT,"
                          " FinTramo TEXT,"
                          " Clave TEXT NOT NULL,"
                          " UNIQUE (idOficial, Clave))");
}

// idProyecto as primary key allows at most one row per project, and ON DELETE CASCADE removes that
// row with its InformacionTerreno row where the engine enforces foreign keys. Ano is required;
// CostoReal may be null.
QString tablaEjecuciones() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS Ejecuciones ("
                          " idProyecto INTEGER NOT NULL PRIMARY KEY"
                          "  REFERENCES InformacionTerreno (idProyecto) ON DELETE CASCADE,"
                          " Ano INTEGER NOT NULL,"
                          " CostoReal REAL)");
}

// One index over idOficial and AnoPostulacion and one over idTramo, both on InformacionTerreno.
// They are appended after the views, so the table already exists when they run.
QStringList indicesInspecciones() {
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS InformacionTerrenoAno"
                           " ON InformacionTerreno (idOficial, AnoPostulacion)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS InformacionTerrenoTramo"
                           " ON InformacionTerreno (idTramo)")};
}

// Archivo, Sha256, Importada and Fuente may be null, while Filas and Ilustrativa must be given.
// Ilustrativa is 0/1-checked but has no DEFAULT, so it does not match the boolean pattern and
// stays an integer on a server.
QString tablaOrigenIndicadores() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS OrigenIndicadores ("
                          " Archivo TEXT,"
                          " Sha256 TEXT,"
                          " Filas INTEGER NOT NULL,"
                          " Importada TEXT,"
                          " Ilustrativa INTEGER NOT NULL CHECK (Ilustrativa IN (0, 1)),"
                          " Fuente TEXT)");
}

// Supplies only Filas and Ilustrativa, the latter set to 1, and leaves every other column null;
// Filas is a count over IndicesModificados taken under a NOT EXISTS test on OrigenIndicadores.
QString origenIlustrativo() {
    return QStringLiteral("INSERT INTO OrigenIndicadores (Filas, Ilustrativa)"
                          " SELECT count(*), 1 FROM IndicesModificados"
                          " WHERE NOT EXISTS (SELECT 1 FROM OrigenIndicadores)");
}

// The composite primary key allows one required Presupuesto for each pair of idOficial and Ano.
QString tablaPresupuestoPrograma() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS PresupuestoPrograma ("
                          " idOficial TEXT NOT NULL,"
                          " Ano INTEGER NOT NULL,"
                          " Presupuesto REAL NOT NULL,"
                          " PRIMARY KEY (idOficial, Ano))");
}

// Ten names, eight tables and two views. Tramos, Ejecuciones, OrigenIndicadores,
// PresupuestoPrograma and the indexes are not among them.
QStringList objetosRequeridos() {
    return {QStringLiteral("Regiones"),
            QStringLiteral("Provincias"),
            QStringLiteral("Comunas"),
            QStringLiteral("IndicesModificados"),
            QStringLiteral("CostosUnitarios"),
            QStringLiteral("InformacionTerreno"),
            QStringLiteral("InformacionProcesada"),
            QStringLiteral("ResultProcesam"),
            QStringLiteral("ProgrInvComunal"),
            QStringLiteral("InfoFichaProy")};
}

} // namespace db
