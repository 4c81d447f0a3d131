#include "platform/gui/EscritorioQt.h"

#include "platform/Rutas.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

namespace platform {

EscritorioQt::~EscritorioQt() {
    delete visor_;
}

void EscritorioQt::mostrarAyuda() {
    if (!visor_) {
        visor_ = new QTextBrowser;
        visor_->setObjectName(QStringLiteral("visorAyuda"));
        visor_->setWindowTitle(QStringLiteral("Ayuda de TelpaVidu"));
        visor_->setOpenExternalLinks(true);
        visor_->resize(760, 640);
        const QString indice = buscarArchivoDatos(QStringLiteral("ayuda/index.html"));
        if (indice.isEmpty())
            visor_->setHtml(QStringLiteral("<p>No se encontró la ayuda instalada (carpeta "
                                           "<b>ayuda</b> junto al programa).</p>"));
        else
            visor_->setSource(QUrl::fromLocalFile(indice));
    }
    visor_->show();
    visor_->raise();
    visor_->activateWindow();
}

namespace {

// Whether the desktop has an application for the file's type. xdg-open starts, and reports
// success, even when nothing can show the file; its own query says whether anything would. When
// the query cannot be asked, the answer is left to the opening.
bool hayAplicacionPara(const QString& ruta) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString tipo = QMimeDatabase().mimeTypeForFile(ruta).name();
    QProcess consulta;
    consulta.start(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"), tipo});
    if (!consulta.waitForFinished(5000) || consulta.exitStatus() != QProcess::NormalExit ||
        consulta.exitCode() != 0)
        return true;
    return !consulta.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(ruta);
    return true;
#endif
}

} // namespace

bool EscritorioQt::abrirArchivo(const QString& ruta) {
    return hayAplicacionPara(ruta) && QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

namespace {
QString documentos() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
} // namespace

QString EscritorioQt::elegirParaAbrir(const QString& titulo, const QString& filtro) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), titulo, documentos(), filtro);
}

QString EscritorioQt::elegirParaGuardar(const QString& titulo, const QString& nombre,
                                        const QString& filtro) {
    // The caller asks before replacing, once the output guard has allowed the name.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo,
                                        QDir(documentos()).filePath(nombre), filtro, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace platform
