#include "platform/Salidas.h"

#include "platform/Archivos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QThread>
#include <io.h>
#include <windows.h>
#endif

namespace platform {

namespace {

QMutex& candado() {
    static QMutex m;
    return m;
}

QStringList& protegidas() {
    static QStringList l;
    return l;
}

QString nativa(const QString& ruta) {
    return QDir::toNativeSeparators(ruta);
}

// The temporary files of one program: "<target>.telpa-<process>-XXXXXX.parcial".
const QString kMarca = QStringLiteral(".telpa-");
const QString kSufijoTemporal = QStringLiteral(".parcial");

bool sincronizarRuta(const QString& ruta) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    // A folder cannot be flushed on Windows; the rename is written through instead.
    if (QFileInfo(ruta).isDir())
        return true;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(f.handle())));
#endif
}

// A rename that replaces an existing target in one step; false + *motivo (Spanish).
bool renombrar(const QString& desde, const QString& hasta, QString* motivo) {
#ifdef Q_OS_WIN
    const QString d = QDir::toNativeSeparators(desde);
    const QString h = QDir::toNativeSeparators(hasta);
    const auto w = [](const QString& r) { return reinterpret_cast<const wchar_t*>(r.utf16()); };
    // An indexer or antivirus holds a new file for a moment; a program the user has the file
    // open in holds it until closed.
    DWORD codigo = 0;
    for (int intento = 0; intento < 5; ++intento) {
        if (::MoveFileExW(w(d), w(h), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        codigo = ::GetLastError();
        if (codigo != ERROR_SHARING_VIOLATION && codigo != ERROR_LOCK_VIOLATION &&
            codigo != ERROR_ACCESS_DENIED)
            break;
        QThread::msleep(200);
    }
    *motivo = motivoRenombrarWindows(codigo);
    return false;
#else
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(desde).toStdString(),
                            QFile::encodeName(hasta).toStdString(), ec);
    if (ec)
        *motivo = QStringLiteral("no se pudo dar su nombre final al archivo.");
    return !ec;
#endif
}

enum class Tipo { Ninguno, Carpeta, Comun, Dispositivo, Especial };

// What `ruta` is now, following links.
Tipo tipoArchivo(const QString& ruta) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0)
        return Tipo::Ninguno;
    if (S_ISDIR(st.st_mode))
        return Tipo::Carpeta;
    if (S_ISREG(st.st_mode))
        return Tipo::Comun;
    // Writing into /dev/null or a pipe the user named harms nothing; replacing it would.
    return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) ? Tipo::Dispositivo : Tipo::Especial;
#else
    // By name first: "NUL" or "C:\datos\nul.txt" is the null device, whatever the folder holds.
    if (nombraDispositivo(ruta, reglasDelSistema()))
        return Tipo::Dispositivo;
    const QFileInfo f(ruta);
    if (!f.exists())
        return Tipo::Ninguno;
    return f.isDir() ? Tipo::Carpeta : f.isFile() ? Tipo::Comun : Tipo::Especial;
#endif
}

} // namespace

void protegerBaseDatos(const QString& ruta) {
    if (ruta.isEmpty())
        return;
    const QString absoluta = QFileInfo(ruta).absoluteFilePath();
    QMutexLocker l(&candado());
    if (!protegidas().contains(absoluta))
        protegidas().append(absoluta);
}

std::optional<SalidaPermitida> permitirSalida(const QString& ruta, const QStringList& entradas,
                                              QString* rechazo, Nombrada nombrada) {
    const auto no = [&](const QString& motivo) -> std::optional<SalidaPermitida> {
        *rechazo = motivo;
        return std::nullopt;
    };
    rechazo->clear();
    if (ruta.trimmed().isEmpty())
        return no(QStringLiteral("No se indicó el archivo de salida."));
    const QString n = nativa(ruta);

    QStringList bases;
    {
        QMutexLocker l(&candado());
        bases = protegidas();
    }
    for (const QString& base : std::as_const(bases)) {
        if (mismoArchivo(ruta, base))
            return no(QStringLiteral("La salida «%1» es la base de datos de casos: se perderían "
                                     "todos sus proyectos. Elija otro archivo.")
                          .arg(n));
        for (const char* sufijo : {"-wal", "-shm", "-journal"})
            if (mismoArchivo(ruta, base + QLatin1String(sufijo)))
                return no(QStringLiteral("La salida «%1» es un archivo de trabajo de la base de "
                                         "datos de casos: la dañaría. Elija otro archivo.")
                              .arg(n));
    }
    for (const QString& entrada : entradas)
        if (!entrada.isEmpty() && mismoArchivo(ruta, entrada))
            return no(QStringLiteral("La salida «%1» es el mismo archivo que se está leyendo: se "
                                     "perdería. Elija otro archivo.")
                          .arg(n));

    bool enSitio = false;
    const Tipo tipo = tipoArchivo(ruta);
    if (tipo == Tipo::Carpeta)
        return no(QStringLiteral("«%1» es una carpeta: indique el nombre de un archivo dentro "
                                 "de ella.")
                      .arg(n));
    if (tipo == Tipo::Dispositivo || tipo == Tipo::Especial) {
        if (tipo == Tipo::Especial || nombrada == Nombrada::PorPrograma)
            return no(QStringLiteral("«%1» no es un archivo común (es un dispositivo u otro "
                                     "archivo especial del sistema): no se escribirá sobre "
                                     "él. Elija otro archivo.")
                          .arg(n));
        enSitio = true;
    }
    // Windows' device names exist in no folder, so their permissions tell nothing.
    const bool porNombre = nombraDispositivo(ruta, reglasDelSistema());
    if (tipo != Tipo::Ninguno && !porNombre && !QFileInfo(ruta).isWritable())
        return no(enSitio ? QStringLiteral("No hay permiso para escribir en «%1».").arg(n)
                          : QStringLiteral("«%1» es de solo lectura: no se reemplazará. "
                                           "Elija otro nombre o quite la protección del "
                                           "archivo.")
                                .arg(n));
    if (!enSitio) {
        const QFileInfo carpeta(QFileInfo(ruta).absolutePath());
        const QString c = nativa(carpeta.filePath());
        if (!carpeta.exists())
            return no(QStringLiteral("No existe la carpeta «%1» de la salida «%2».").arg(c, n));
        if (!carpeta.isDir())
            return no(
                QStringLiteral("«%1» no es una carpeta: no se puede escribir «%2».").arg(c, n));
        if (!carpeta.isWritable())
            return no(QStringLiteral("No hay permiso para escribir en la carpeta «%1» (carpeta de "
                                     "solo lectura o de otro usuario): no se puede escribir "
                                     "«%2».")
                          .arg(c, n));
    }
    return SalidaPermitida(ruta, enSitio);
}

QString motivoRenombrarWindows(unsigned long codigo) {
    switch (codigo) {
    case 32: // ERROR_SHARING_VIOLATION
    case 33: // ERROR_LOCK_VIOLATION
        return QStringLiteral("el archivo está abierto en otro programa (por ejemplo, Excel). "
                              "Ciérrelo allí y vuelva a intentarlo; el archivo anterior quedó "
                              "como estaba.");
    case 5: // ERROR_ACCESS_DENIED: open without sharing its deletion, or protected
        return QStringLiteral("el archivo está abierto en otro programa (por ejemplo, Excel) o "
                              "no hay permiso para reemplazarlo. Ciérrelo allí y vuelva a "
                              "intentarlo; el archivo anterior quedó como estaba.");
    case 112: // ERROR_DISK_FULL
        return QStringLiteral("no queda espacio en el disco.");
    default:
        return QStringLiteral("no se pudo dar su nombre final al archivo (error %1 de Windows).")
            .arg(codigo);
    }
}

QString rechazoSalida(const QString& ruta, const QStringList& entradas) {
    QString rechazo;
    permitirSalida(ruta, entradas, &rechazo);
    return rechazo;
}

EscrituraAparte::EscrituraAparte(SalidaPermitida salida) : salida_(std::move(salida)) {}

EscrituraAparte::~EscrituraAparte() {
    if (temporal_ && !publicado_) {
        temporal_->close();
        QFile::remove(temporal_->fileName());
    }
}

bool EscrituraAparte::fallar(const QString& causa) {
    error_ = QStringLiteral("No se pudo escribir «%1»: %2").arg(nativa(salida_.ruta()), causa);
    return false;
}

bool EscrituraAparte::fallar(const QFileDevice& f) {
    return fallar(motivoArchivo(f));
}

bool EscrituraAparte::abrir() {
    // Beside the target, so the rename stays on one file system; a device gets its bytes from
    // the temporary folder.
    const QString base = salida_.enSitio() ? QDir::temp().filePath(QStringLiteral("telpavidu"))
                                           : QFileInfo(salida_.ruta()).absoluteFilePath();
    QString nombre;
    {
        QTemporaryFile t(base + kMarca + QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral("-XXXXXX") + kSufijoTemporal);
        t.setAutoRemove(false); // removed by name: a library may put another file there
        if (!t.open())
            return fallar(t);
        nombre = t.fileName();
    }
    // Written through a plain file: a QTemporaryFile keeps its handle until destroyed, even
    // after close(), and Windows neither renames nor replaces a file that is open.
    auto f = std::make_unique<QFile>(nombre);
    if (!f->open(QIODevice::WriteOnly)) {
        QFile::remove(nombre);
        return fallar(*f);
    }
    temporal_ = std::move(f);
    return true;
}

QString EscrituraAparte::rutaTemporal() {
    if (!temporal_)
        return {};
    // The library opens, replaces or removes it by name: no handle of ours may hold it.
    temporal_->close();
    return temporal_->fileName();
}

bool EscrituraAparte::escribir(const QByteArray& bytes) {
    if (!temporal_)
        return fallar(QStringLiteral("el archivo no está abierto."));
    return temporal_->write(bytes) == bytes.size() || fallar(*temporal_);
}

bool EscrituraAparte::completar() {
    if (!temporal_)
        return fallar(QStringLiteral("el archivo no está abierto."));
    if (temporal_->isOpen() && !temporal_->flush())
        return fallar(*temporal_);
    temporal_->close();
    if (!QFileInfo::exists(temporal_->fileName()))
        return fallar(QStringLiteral("el archivo temporal desapareció antes de completarse."));
    if (!sincronizarRuta(temporal_->fileName()))
        return fallar(QStringLiteral("falló la escritura en el disco."));
    // A device cannot take its bytes back: they go now, so that a failure (a full device, a
    // closed pipe) still stops what the caller would commit after this step.
    return !salida_.enSitio() || copiarAlDispositivo();
}

bool EscrituraAparte::copiarAlDispositivo() {
    QFile origen(temporal_->fileName());
    QFile destino(salida_.ruta());
    if (!origen.open(QIODevice::ReadOnly))
        return fallar(origen);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fallar(destino);
    QByteArray trozo;
    while (!(trozo = origen.read(256 * 1024)).isEmpty())
        if (destino.write(trozo) != trozo.size())
            return fallar(destino);
    if (origen.error() != QFileDevice::NoError)
        return fallar(origen);
    return true;
}

bool EscrituraAparte::publicar() {
    if (!temporal_)
        return fallar(QStringLiteral("el archivo no está abierto."));
    temporal_->close();
    if (salida_.enSitio())
        return true; // written by completar(); the temporary file goes with the destructor
    // An ordinary document, not a private temporary file.
    QFile::setPermissions(temporal_->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther);
    QString motivo;
    if (!renombrar(temporal_->fileName(), salida_.ruta(), &motivo))
        return fallar(motivo);
    publicado_ = true;
    sincronizarRuta(QFileInfo(salida_.ruta()).absolutePath()); // the rename itself, best effort
    return true;
}

bool EscrituraAparte::publicarSinReemplazar(const SalidaPermitida& otra, bool* existia) {
    *existia = false;
    if (!temporal_ || otra.enSitio())
        return fallar(QStringLiteral("el archivo no está abierto."));
    temporal_->close();
    QFile::setPermissions(temporal_->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther);
    // QFile::rename never replaces: on Linux it claims the name in one step.
    if (!QFile::rename(temporal_->fileName(), otra.ruta())) {
        *existia = QFileInfo::exists(otra.ruta());
        error_ = QStringLiteral("No se pudo escribir «%1»: no se pudo dar su nombre final al "
                                "archivo.")
                     .arg(nativa(otra.ruta()));
        return false;
    }
    publicado_ = true;
    salida_ = otra;
    sincronizarRuta(QFileInfo(otra.ruta()).absolutePath());
    return true;
}

bool escribirArchivo(const SalidaPermitida& salida, const QByteArray& bytes, QString* error) {
    EscrituraAparte e(salida);
    if (e.abrir() && e.escribir(bytes) && e.completar() && e.publicar())
        return true;
    *error = e.error();
    return false;
}

bool escribirPorRuta(const SalidaPermitida& salida,
                     const std::function<bool(const QString& temporal, QString* error)>& escribir,
                     QString* error) {
    EscrituraAparte e(salida);
    if (!e.abrir()) {
        *error = e.error();
        return false;
    }
    if (!escribir(e.rutaTemporal(), error))
        return false;
    if (e.completar() && e.publicar())
        return true;
    *error = e.error();
    return false;
}

void limpiarTemporales(const QString& carpeta) {
    const QDir dir(carpeta);
    const QStringList nombres =
        // With what a library left beside them ("….parcial-journal").
        dir.entryList(
            {QLatin1Char('*') + kMarca + QLatin1Char('*') + kSufijoTemporal + QLatin1Char('*')},
            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& nombre : nombres) {
        // "<target>.telpa-<process>-XXXXXX.parcial[-journal]"
        const qsizetype i = nombre.lastIndexOf(kMarca);
        const QString resto = nombre.mid(i + kMarca.size());
        bool ok = false;
        const qint64 pid = resto.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
#ifdef Q_OS_UNIX
        // A process that exists (even another user's) may still be writing it.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
#elif defined(Q_OS_WIN)
        // Gone when it cannot be opened because no such process is there; one that exists,
        // running or not ours to open, may still be writing it.
        if (const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid))) {
            DWORD codigo = 0;
            const bool vivo = ::GetExitCodeProcess(h, &codigo) && codigo == STILL_ACTIVE;
            ::CloseHandle(h);
            if (vivo)
                continue;
        } else if (::GetLastError() != ERROR_INVALID_PARAMETER) {
            continue;
        }
#else
        continue; // without a reliable test of another process, leave it
#endif
        QFile::remove(dir.filePath(nombre));
    }
}

std::optional<SalidaPermitida> elegirSalida(Plataforma& plataforma, const QString& titulo,
                                            const QString& nombre, const QString& filtro,
                                            const QStringList& entradas) {
    QString propuesto = nombre;
    for (;;) {
        const QString ruta = plataforma.escritorio.elegirParaGuardar(titulo, propuesto, filtro);
        if (ruta.isEmpty())
            return std::nullopt;
        propuesto = ruta;
        QString rechazo;
        std::optional<SalidaPermitida> salida = permitirSalida(ruta, entradas, &rechazo);
        if (!salida) {
            plataforma.mensajes.error(kTituloError, rechazo);
            continue;
        }
        if (!salida->enSitio() && QFileInfo::exists(ruta) &&
            !plataforma.mensajes.preguntar(
                kTituloInformacion,
                QStringLiteral("«%1» ya existe.\n¿Desea reemplazarlo?").arg(nativa(ruta))))
            continue;
        return salida;
    }
}

} // namespace platform
