#pragma once

#include "platform/Escritorio.h"

#include <QPointer>

class QTextBrowser;

namespace platform {

// Help in a window of its own (the pages are shipped with the program); files through the
// desktop's associations and its file dialogs, which start in the documents folder.
class EscritorioQt final : public Escritorio {
public:
    ~EscritorioQt() override;
    void mostrarAyuda() override;
    bool abrirArchivo(const QString& ruta) override;
    QString elegirParaAbrir(const QString& titulo, const QString& filtro) override;
    QString elegirParaGuardar(const QString& titulo, const QString& nombre,
                              const QString& filtro) override;

private:
    QPointer<QTextBrowser> visor_;
};

} // namespace platform
