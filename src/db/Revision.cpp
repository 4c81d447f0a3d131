/*
 * Checks case database files whole and tracks, for this user, which files need that check when
 * opened. revisarIntegridad runs SQLite's integrity_check over the file; when it finds damage, it
 * repeats the check table by table so the report can name each damaged table. informeRevision
 * turns the result into Spanish text, and comprobarOrden drives both for the command line on a
 * read-only connection. SeguimientoArchivo keeps two kinds of state shared across this user's
 * processes. The first is an INI record of files found sound, keyed by a hash of the canonical
 * path and holding the file's identity. The second, on Unix, is a set of locked mark files in
 * carpetaMarcas(): a mark that can be locked was left by a program that ended without closing, and
 * the constructor collects those for its file.
 */
#include "db/Revision.h"

#include "db/BaseDatos.h"
#include "db/Causas.h"
#include "db/Consulta.h"
#include "db/Postgres.h"
#include "db/Respaldo.h"
#include "platform/Rutas.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace db {

namespace {

// Name of comprobarOrden's own connection, kept apart from any other connection the program holds;
// comprobarOrden closes or removes it before returning.
const QString kConexionRevision = QStringLiteral("TelpaVidu-comprobar");

// What each table holds, in the user's words.
QString contenido(const QString& tabla) {
    // Built once on the first call; a table not listed gives an empty string, which tablaDanada
    // then leaves out of the report.
    static const QHash<QString, QString> k{
        {QStringLiteral("InformacionTerreno"), QStringLiteral("las encuestas de los proyectos")},
        {QStringLiteral("InformacionProcesada"), QStringLiteral("los índices de los proyectos")},
        {QStringLiteral("ResultProcesam"),
         QStringLiteral("los resultados y la programación de los proyectos")},
        {QStringLiteral("CostosUnitarios"), QStringLiteral("los costos unitarios")},
        {QStringLiteral("IndicesModificados"), QStringLiteral("los indicadores económicos")},
        {QStringLiteral("OrigenIndicadores"), QStringLiteral("el origen de los indicadores")},
        {QStringLiteral("Regiones"), QStringLiteral("las regiones")},
        {QStringLiteral("Provincias"), QStringLiteral("las provincias")},
        {QStringLiteral("Comunas"), QStringLiteral("las comunas")},
    };
    return k.value(tabla);
}

// Singular only for exactly one: 1 gives "1 problema", 3 gives "3 problemas".
QString problemas(qsizetype n) {
    return n == 1 ? QStringLiteral("1 problema") : QStringLiteral("%1 problemas").arg(n);
}

// The lines of an integrity check other than "ok"; false + *error when it stopped part-way,
// which a damaged file can make it do.
bool leerRevision(const QSqlDatabase& bd, const QString& sentencia, QStringList* lineas,
                  QString* error, Causa* porque = nullptr) {
    // A row can hold several findings separated by newlines; "ok" means none, and lines starting
    // "*** in database" only introduce findings, so neither is kept. Rows read before an error
    // stay in *lineas, so a check that stops part-way returns its findings so far along with
    // false.
    Consulta q(bd, sentencia);
    if (q.ejecutar())
        while (q.siguiente())
            for (const QString& l : q.valor(0).toString().split(u'\n', Qt::SkipEmptyParts))
                if (l != QLatin1String("ok") && !l.startsWith(QLatin1String("*** in database")))
                    *lineas << l;
    if (q.ok())
        return true;
    *error = q.error();
    // Filled only when asked for, so revisarIntegridad can tell a damaged file from one that could
    // not be read; the per-table calls pass none.
    if (porque)
        *porque = causa(q.errorSql());
    return false;
}

// Callers pass at least one line, since the first is quoted. Example: "Regiones" with 3 lines
// gives "tabla Regiones (las regiones): 3 problemas; el primero: «…»".
QString tablaDanada(const QString& tabla, const QStringList& lineas) {
    const QString que = contenido(tabla);
    return QStringLiteral("tabla %1%2: %3; el primero: «%4»")
        .arg(tabla, que.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(que),
             problemas(lineas.size()), lineas.first());
}

// ---- The record of files checked and the marks of files open ----

QString clave(const QString& canonica) {
    // The record's key is the first 20 hex characters of the SHA-1 of the path in UTF-8, so any
    // path gives a key of hex characters only.
    return QString::fromLatin1(
        QCryptographicHash::hash(canonica.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// The file as it is now: its canonical path, and what changes when another file takes its
// place (a copy over it by rename, a restore from elsewhere by another program).
QString identidad(const QString& canonica) {
    // The path comes first so Registro::anotar can recover it with section('|', 0, 0). Device,
    // inode (Unix) and birth time change when another file is renamed over the path, so
    // Registro::revisado no longer matches. An invalid birth time leaves that field empty.
    QString id = canonica;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(canonica).constData(), &st) == 0)
        id += QStringLiteral("|%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
#endif
    const QDateTime nacimiento = QFileInfo(canonica).birthTime();
    id += QLatin1Char('|') +
          (nacimiento.isValid() ? QString::number(nacimiento.toMSecsSinceEpoch()) : QString());
    return id;
}

class Registro {
public:
    // Each Registro is built for one call and reads the INI file again, so it sees what other
    // processes wrote.
    Registro()
        : ajustes_(QDir(platform::carpetaDatos()).filePath(QStringLiteral("ArchivosRevisados.ini")),
                   QSettings::IniFormat) {}
    // True only when the stored identity equals the present one, so a file replaced under the same
    // path counts as never checked.
    bool revisado(const QString& canonica) {
        return ajustes_.value(QStringLiteral("archivos/") + clave(canonica)).toString() ==
               identidad(canonica);
    }
    void anotar(const QString& canonica, bool sano) {
        ajustes_.beginGroup(QStringLiteral("archivos"));
        // Files no longer there are dropped, so the record stays small.
        for (const QString& k : ajustes_.childKeys())
            if (!QFileInfo::exists(ajustes_.value(k).toString().section(u'|', 0, 0)))
                ajustes_.remove(k);
        // A damaged file's entry is removed rather than marked, so it counts as never checked and
        // is read whole at its next opening; sync below writes at once for other processes.
        if (sano)
            ajustes_.setValue(clave(canonica), identidad(canonica));
        else
            ajustes_.remove(clave(canonica));
        ajustes_.endGroup();
        ajustes_.sync();
    }

private:
    QSettings ajustes_;
};

#ifdef Q_OS_UNIX
// A mark held by this process: a file locked while the database is open.
struct Marca {
    // -1 means no mark held, and soltar then does nothing.
    int fd = -1;
    // Path deleted on release; left empty to unlock without deleting, so the mark is found again
    // later.
    QString ruta;
};

// Resetting fd makes a second call do nothing. Closing the descriptor drops its flock.
void soltar(Marca& m) {
    if (m.fd < 0)
        return;
    // Removed before it is unlocked, so nobody finds it unlocked in between.
    if (!m.ruta.isEmpty())
        ::unlink(QFile::encodeName(m.ruta).constData());
    ::close(m.fd);
    m.fd = -1;
}
#endif

} // namespace

struct SeguimientoArchivo::Impl {
    QString canonica; // empty: not a file this user's programs can follow
    // Whether the record matched the file's present identity at construction; revisado() updates
    // it.
    bool revisado = false;
#ifdef Q_OS_UNIX
    QList<Marca> abandonadas; // marks of this file left by programs that ended without closing
    // This opening's own mark from marcarAbierto; fd stays -1 until it is taken.
    Marca propia;
#endif
};

// canonicalFilePath is empty for a path that does not exist; then nothing is tracked,
// motivoRevision returns empty, and the other methods do nothing.
SeguimientoArchivo::SeguimientoArchivo(const QString& ruta) : d(std::make_unique<Impl>()) {
    d->canonica = QFileInfo(ruta).canonicalFilePath();
    if (d->canonica.isEmpty())
        return;
    d->revisado = Registro().revisado(d->canonica);
#ifdef Q_OS_UNIX
    // Every mark in the folder is tried. A lock that cannot be taken belongs to a live opening.
    // Abandoned marks of this file stay open and locked in abandonadas, so other processes treat
    // them as live while this object exists.
    const QDir carpeta(carpetaMarcas());
    for (const QString& nombre :
         carpeta.entryList({QStringLiteral("*.marca")}, QDir::Files | QDir::NoDotAndDotDot)) {
        const QString ruta = carpeta.filePath(nombre);
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by a running program: its file is open, not abandoned.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // QFile reads through the descriptor without owning it, so the close below leaves fd open
        // and still locked.
        QFile f;
        QString suya;
        if (f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            suya = QString::fromUtf8(f.readAll());
        f.close();
        if (suya == d->canonica) {
            d->abandonadas.append({fd, ruta});
        } else {
            // A mark of a file that is gone tells nothing any more.
            Marca m{fd, QFileInfo::exists(suya) ? QString() : ruta};
            soltar(m);
        }
    }
#endif
}

SeguimientoArchivo::~SeguimientoArchivo() {
#ifdef Q_OS_UNIX
    // Abandoned marks still held here were not cleared by a sound check, so they are unlocked but
    // kept, and the next opening finds them again. The own mark is deleted, which ends this
    // opening cleanly.
    for (Marca& m : d->abandonadas) {
        m.ruta.clear(); // still unchecked: left for the next opening
        soltar(m);
    }
    soltar(d->propia);
#endif
}

// An abandoned mark is reported first, even for a file already recorded as checked.
QString SeguimientoArchivo::motivoRevision() const {
    if (d->canonica.isEmpty())
        return {};
#ifdef Q_OS_UNIX
    if (!d->abandonadas.isEmpty())
        return QStringLiteral("un programa que lo tenía abierto terminó sin cerrarlo");
#endif
    if (!d->revisado)
        return QStringLiteral("nunca se revisó completo en este equipo");
    return {};
}

// Marks are dropped only after a sound result; after a damaged one they stay held until the
// destructor unlocks them without deleting them.
void SeguimientoArchivo::revisado(bool sano) {
    if (d->canonica.isEmpty())
        return;
    Registro().anotar(d->canonica, sano);
    d->revisado = sano;
#ifdef Q_OS_UNIX
    if (sano) {
        for (Marca& m : d->abandonadas)
            soltar(m);
        d->abandonadas.clear();
    }
#endif
}

void SeguimientoArchivo::marcarAbierto() {
#ifdef Q_OS_UNIX
    // Does nothing without a canonical path, when a mark is already held, or when the folder
    // cannot be made; a failed attempt leaves the opening without a mark and reports nothing.
    if (d->canonica.isEmpty() || d->propia.fd >= 0 || !QDir().mkpath(carpetaMarcas()))
        return;
    // Process id, a per-process counter and the time in milliseconds together keep names apart,
    // both for two openings in one process and for processes that reuse a pid.
    static int cuenta = 0;
    const QString base = QDir(carpetaMarcas())
                             .filePath(QStringLiteral("%1-%2-%3")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(++cuenta)
                                           .arg(QDateTime::currentMSecsSinceEpoch()));
    // Written and locked under another name first: a mark is never seen unlocked while alive.
    const QString temporal = base + QStringLiteral(".tomando");
    const int fd = ::open(QFile::encodeName(temporal).constData(),
                          O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray texto = d->canonica.toUtf8();
    // The ".tomando" name is not matched by the "*.marca" filter, and the lock is taken before the
    // rename, so a scanning constructor never locks a live mark. If any step fails, the temporary
    // file is deleted.
    const bool bien = ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      ::write(fd, texto.constData(), size_t(texto.size())) == texto.size() &&
                      ::rename(QFile::encodeName(temporal).constData(),
                               QFile::encodeName(base + QStringLiteral(".marca")).constData()) == 0;
    if (!bien) {
        ::unlink(QFile::encodeName(temporal).constData());
        ::close(fd);
        return;
    }
    d->propia = {fd, base + QStringLiteral(".marca")};
#endif
}

QString carpetaMarcas() {
    return QDir(platform::carpetaDatos()).filePath(QStringLiteral("abiertas"));
}

Revision revisarIntegridad(const QSqlDatabase& bd) {
    Revision r;
    // For a server, the check only confirms the connection is open; hecha then reflects that
    // alone.
    if (motor(bd) != Motor::SQLite) {
        r.servidor = true;
        r.hecha = conectada(bd);
        if (!r.hecha)
            r.error = QStringLiteral("no hay conexión abierta con la base de datos de casos.");
        return r;
    }
    // SQLite-only: the catalogue and the integrity check.
    QStringList general;
    QString detenida;
    Causa porque = Causa::Danada;
    if (leerRevision(bd, QStringLiteral("PRAGMA integrity_check"), &general, &detenida, &porque) &&
        general.isEmpty()) {
        r.hecha = true;
        return r;
    }
    // A stop caused by anything other than damage (Causa other than Danada or NoEsBase) means the
    // check could not run, so hecha stays false.
    if (!detenida.isEmpty() && porque != Causa::Danada && porque != Causa::NoEsBase) {
        // Not the file's damage: it could not be read at all (busy, unreadable disk, ...).
        r.error = detenida;
        return r;
    }
    r.hecha = true;
    // Table by table, to tell which hold the damage.
    QStringList tablas;
    {
        // If the catalogue itself cannot be read, no table can be named, and the catalogue alone
        // is reported.
        Consulta q(bd, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                      " ORDER BY name"));
        if (q.ejecutar())
            while (q.siguiente())
                tablas << q.valor(0).toString();
        if (!q.ok()) {
            r.problemas << QStringLiteral("el catálogo de tablas del archivo está dañado y no se "
                                          "puede leer.");
            return r;
        }
    }
    for (const QString& tabla : tablas) {
        QStringList lineas;
        QString error;
        // A per-table check that fails counts its error as one of that table's problems.
        if (!leerRevision(bd,
                          QStringLiteral("PRAGMA integrity_check(%1)").arg(identificador(tabla)),
                          &lineas, &error))
            lineas << error;
        if (!lineas.isEmpty())
            r.problemas << tablaDanada(tabla, lineas);
    }
    // When no table shows damage, either the general check stopped with no findings (its error is
    // quoted) or it found problems outside any table (the first is quoted).
    if (r.problemas.isEmpty())
        r.problemas << (general.isEmpty()
                            ? QStringLiteral("la revisión se detuvo: %1").arg(detenida)
                            : QStringLiteral("la estructura del archivo (páginas libres o sin "
                                             "uso): %1; el primero: «%2»")
                                  .arg(problemas(general.size()), general.first()));
    return r;
}

QString informeRevision(const Revision& r, const QString& nombre, const QString& rutaBase) {
    // hecha is tested before servidor, so a failed server check reports its error. nombre is
    // capitalised by its first character only: "el archivo «x»" becomes "El archivo «x»".
    if (!r.hecha)
        return QStringLiteral("No se pudo comprobar %1: %2").arg(nombre, r.error);
    if (r.servidor)
        return QStringLiteral("La base de datos del servidor tiene todas sus tablas y la versión "
                              "de esquema que usa este programa. Su almacenamiento lo comprueba "
                              "el propio servidor, con sus herramientas de administración.");
    if (r.sana())
        return QStringLiteral("%1 está sano: se leyó completo y no tiene daños.")
            .arg(nombre.left(1).toUpper() + nombre.mid(1));
    QString t = QStringLiteral("%1 está dañado:\n").arg(nombre.left(1).toUpper() + nombre.mid(1));
    for (const QString& p : r.problemas)
        t += QStringLiteral("  - ") + p + QLatin1Char('\n');
    t += QStringLiteral(
             "Qué hacer: no siga guardando en este archivo; copie el archivo tal como está y "
             "restaure el último respaldo sano (telpavidu restaurar ARCHIVO, o Archivo → "
             "Restaurar base de datos…). Los respaldos automáticos están en «%1». Lo guardado "
             "después de ese respaldo debe ingresarse de nuevo. Si solo aparecen índices "
             "dañados, los datos están completos y un técnico puede rehacerlos con REINDEX de "
             "sqlite3.")
             .arg(QDir::toNativeSeparators(carpetaRespaldos(rutaBase)));
    return t;
}

int comprobarOrden(const QString& ruta, QTextStream& salida, QTextStream& errores) {
    // For a server address, abrirBaseDatos does the checking. The report gets an empty name, which
    // the server text does not use.
    if (esDireccionPostgres(ruta)) {
        // Opening checks the tables and the version; the storage is the server's.
        const Apertura a = abrirBaseDatos(ruta, kConexionRevision);
        const Revision r =
            a.ok ? revisarIntegridad(QSqlDatabase::database(kConexionRevision, false)) : Revision{};
        cerrarBaseDatos(kConexionRevision);
        if (!a.ok) {
            errores << a.error << '\n';
            return 2;
        }
        salida << informeRevision(r, QString(), ruta) << '\n';
        return 0;
    }
    const QString nombre = QStringLiteral("el archivo «%1»").arg(QDir::toNativeSeparators(ruta));
    const QFileInfo info(ruta);
    // A missing or unreadable path exits with 2 before any connection is added.
    if (!info.isFile() || !info.isReadable()) {
        errores << QStringLiteral("No se pudo comprobar %1: %2.\n")
                       .arg(nombre, info.exists() ? causaApertura(ruta, QSqlError())
                                                  : QStringLiteral("no existe"));
        return 2;
    }
    // Stays 2 when the connection cannot open. The inner scope ends bd before removeDatabase, as
    // Qt requires for a connection no longer in use.
    int estado = 2;
    {
        // Read only: the check changes nothing in the file.
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexionRevision);
        bd.setDatabaseName(ruta);
        bd.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kEsperaOcupadaMs));
        if (!bd.open()) {
            errores << QStringLiteral("No se pudo comprobar %1: %2.\n")
                           .arg(nombre, causaApertura(ruta, bd.lastError()));
        } else {
            int version = 0;
            Revision r;
            QFile f(ruta);
            // An empty read skips the header test and leaves the decision to the schema and
            // integrity checks. A foreign header counts as a problem found (exit 1); a schema
            // newer than kVersionEsquema means the check cannot run (exit 2).
            const QByteArray cabecera = f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
            const QString esquema = comprobarEsquema(bd, &version);
            if (!cabecera.isEmpty() && cabecera != QByteArray("SQLite format 3\0", 16)) {
                r.hecha = true;
                r.problemas << QStringLiteral("no es una base de datos SQLite, así que no es una "
                                              "base de datos de casos de TelpaVidu.");
            } else if (version > kVersionEsquema) {
                r.error = esquema;
            } else {
                r = revisarIntegridad(bd);
                if (r.hecha && !esquema.isEmpty())
                    r.problemas.prepend(esquema);
            }
            // Only a check that ran is recorded. The temporary SeguimientoArchivo takes no mark,
            // so its destructor only unlocks marks it found and did not clear.
            if (r.hecha)
                SeguimientoArchivo(ruta).revisado(r.sana());
            (r.sana() ? salida : errores) << informeRevision(r, nombre, ruta) << '\n';
            estado = r.sana() ? 0 : r.hecha ? 1 : 2;
        }
        bd.close();
    }
    QSqlDatabase::removeDatabase(kConexionRevision);
    return estado;
}

// The exit codes listed are the ones comprobarOrden returns.
QString ayudaComprobar() {
    return QStringLiteral(
        "Comprobación (telpavidu comprobar):\n"
        "  Lee completo el archivo de la base de datos, sin cambiarlo, y dice si está sano o qué\n"
        "  tablas están dañadas y qué hacer. Al abrirse, un archivo se lee completo solo cuando\n"
        "  viene de fuera: nunca revisado en este equipo, restaurado o migrado desde él, o\n"
        "  abierto por un programa que terminó sin cerrarlo. Termina con 0 si está sano, 1 si\n"
        "  tiene problemas y 2 si no se puede comprobar. En un servidor PostgreSQL se\n"
        "  comprueban sus tablas y versión; el almacenamiento lo cuida el servidor.\n");
}

} // namespace db
