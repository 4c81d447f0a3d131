#include "platform/gui/EscritorioQt.h"

#include "platform/Rutas.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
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

bool EscritorioQt::abrirArchivo(const QString& ruta) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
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
