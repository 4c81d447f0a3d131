/*
 * Drives a campaign import from the main window. importar or importarArchivo runs a
 * campana::Proceso over the chosen file under a cancellable progress dialog, keeps its Resumen in
 * revisado_ and opens a report dialog. The report's store buttons call guardar with a Duplicados
 * policy. guardar takes an automatic backup, runs a second Proceso over the same ruta_ and ano_,
 * and confirms only when no error or problem arose and the new Resumen equals revisado_.
 * guardarInforme exports the problem list as CSV, descargarPlantilla writes the template, and
 * informe_ tracks the one report open at a time.
 */
#include "survey/gui/ImportarCampana.h"

#include "db/Respaldo.h"
#include "fields/TextoNumero.h"
#include "formats/Csv.h"
#include "platform/Salidas.h"
#include "survey/PlantillaCampana.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Window title shared by the progress dialog and the report.
const QString kTitulo = QStringLiteral("Importar campaña");
// Qt file-dialog filter: entries are separated by ";;", and the last one offers every file.
const QString kFiltroCampana =
    QStringLiteral("Campañas (*.xlsx *.csv *.txt);;Todos los archivos (*)");

// Builds a read-only table with one column per title and no rows, selected by whole rows, with the
// last column taking any width left over; rows come from agregarFila.
QTableWidget* tabla(QWidget* padre, const QStringList& titulos, const QString& nombre) {
    auto* t = new QTableWidget(0, int(titulos.size()), padre);
    t->setObjectName(nombre);
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Appends a row at the bottom and fills one cell per string from column 0. A shorter list leaves
// the trailing cells without items: the "y %1 más" row of the six-column duplicates table fills
// only three of them.
void agregarFila(QTableWidget* t, const QStringList& celdas) {
    const int f = t->rowCount();
    t->insertRow(f);
    for (int c = 0; c < celdas.size(); ++c)
        t->setItem(f, c, new QTableWidgetItem(celdas.at(c)));
}

} // namespace

// The QObject parent is the window, so this object is destroyed with it; the database handle is
// moved in.
ImportarCampana::ImportarCampana(QWidget* ventana, platform::Plataforma& plataforma,
                                 QSqlDatabase bd)
    : QObject(ventana), ventana_(ventana), plataforma_(plataforma), bd_(std::move(bd)) {}

ImportarCampana::~ImportarCampana() = default;

// An empty path from the platform's file chooser is taken as a cancelled choice.
void ImportarCampana::importar() {
    const QString ruta =
        plataforma_.escritorio.elegirParaAbrir(QStringLiteral("Importar campaña"), kFiltroCampana);
    if (!ruta.isEmpty())
        importarArchivo(ruta);
}

// When elegirSalida yields no destination, nothing is written and no message shows. Otherwise the
// template is written there, and either the error text or the path in native form is reported.
void ImportarCampana::descargarPlantilla() {
    const std::optional<platform::SalidaPermitida> salida = platform::elegirSalida(
        plataforma_, QStringLiteral("Descargar plantilla de campaña"),
        QString::fromLatin1(campana::kNombrePlantilla), QStringLiteral("Libro de Excel (*.xlsx)"));
    if (!salida)
        return;
    QString error;
    if (!campana::escribirPlantilla(*salida, &error))
        plataforma_.mensajes.error(platform::kTituloError, error);
    else
        plataforma_.mensajes.informar(platform::kTituloInformacion,
                                      QStringLiteral("Plantilla guardada en «%1».")
                                          .arg(QDir::toNativeSeparators(salida->ruta())));
}

// The 0–1000 bar mirrors avance() read as a fraction: an avance of 0.25 shows 250. avanzar(40) is
// called again and again until it returns false.
bool ImportarCampana::correr(campana::Proceso& proceso, const QString& texto) {
    QProgressDialog progreso(texto, QStringLiteral("Cancelar"), 0, 1000, ventana_);
    progreso.setObjectName(QStringLiteral("dlgProgresoCampana"));
    progreso.setWindowTitle(kTitulo);
    // Modal for the whole program: the import's transaction shares the one connection, so no
    // other window may write while it runs.
    progreso.setWindowModality(Qt::ApplicationModal);
    progreso.setMinimumDuration(500);
    // With auto-reset off, the dialog is not reset when the bar reaches 1000 before the loop has
    // ended.
    progreso.setAutoReset(false);
    progreso.setValue(0);
    // Slices short enough for the window to stay responsive between them.
    while (proceso.avanzar(40)) {
        progreso.setValue(int(proceso.avance() * 1000));
        // Lets the dialog repaint and receive the Cancel click between slices; without this call,
        // wasCanceled could not become true while the loop runs.
        QCoreApplication::processEvents();
        if (progreso.wasCanceled())
            return false;
    }
    return !progreso.wasCanceled();
}

// ruta_ is kept so that the report, the later store and the CSV export all use this same file. A
// cancelled run returns with no message. fallaBase selects between a message that blames the case
// database and one that blames the file.
void ImportarCampana::importarArchivo(const QString& ruta) {
    ruta_ = ruta;
    campana::Proceso proceso(plataforma_.reloj, bd_);
    proceso.fijarAno(ano_);
    const QString nombre = QFileInfo(ruta).fileName();
    // If iniciar returns false, the progress dialog is skipped and control goes straight to the
    // error check.
    if (proceso.iniciar(ruta, false) &&
        !correr(proceso, QStringLiteral("Revisando «%1»…").arg(nombre)))
        return; // cancelled: nothing was stored
    if (!proceso.error().isEmpty()) {
        plataforma_.mensajes.error(
            platform::kTituloError,
            proceso.fallaBase()
                ? QStringLiteral("No se pudo revisar la campaña «%1»: falló la base de datos de "
                                 "casos, no el archivo. %2")
                      .arg(QDir::toNativeSeparators(ruta), proceso.error())
                : QStringLiteral("No se pudo leer la campaña «%1»: %2")
                      .arg(QDir::toNativeSeparators(ruta), proceso.error()));
        return;
    }
    // guardar later compares its own run's Resumen with this one.
    revisado_ = proceso.resumen();
    mostrarInforme(proceso);
}

// Each call replaces the earlier report: the old dialog is deleted first, and WA_DeleteOnClose
// destroys a dialog the user closes.
void ImportarCampana::mostrarInforme(const campana::Proceso& proceso) {
    delete informe_;
    informe_ = new QDialog(ventana_);
    informe_->setObjectName(QStringLiteral("dlgInformeCampana"));
    informe_->setWindowTitle(kTitulo);
    informe_->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer is cleared only when the dialog being destroyed is still the current one. A late
    // destruction of an older report therefore cannot clear the pointer to a newer report.
    connect(informe_, &QObject::destroyed, this, [this](QObject* o) {
        if (informe_ == o)
            informe_ = nullptr;
    });
    auto* capas = new QVBoxLayout(informe_);
    capas->addWidget(new QLabel(QStringLiteral("<b>%1</b> (%2)")
                                    .arg(QFileInfo(ruta_).fileName().toHtmlEscaped(),
                                         proceso.descripcion().toHtmlEscaped()),
                                informe_));
    auto* botones = new QDialogButtonBox(informe_);
    // With problems, the report offers only the list, an export button and Close, so nothing can
    // be stored. Without problems, it shows the summary and the store buttons.
    const campana::Problemas& problemas = proceso.problemas();
    if (!problemas.vacio()) {
        auto* aviso = new QLabel(
            QStringLiteral("Se encontraron %1 problemas. No se guardó nada: corrija el archivo "
                           "y vuelva a importarlo.")
                .arg(fields::textoAgrupado(double(problemas.total()))),
            informe_);
        aviso->setObjectName(QStringLiteral("lblProblemas"));
        aviso->setWordWrap(true);
        capas->addWidget(aviso);
        QTableWidget* t =
            tabla(informe_,
                  {proceso.esLibro() ? QStringLiteral("Fila") : QStringLiteral("Línea"),
                   QStringLiteral("Columna"), QStringLiteral("Motivo")},
                  QStringLiteral("tblProblemas"));
        // A row number of zero shows as an empty cell.
        for (const campana::Problema& p : problemas.primeros())
            agregarFila(t, {p.numero ? QString::number(p.numero) : QString(), p.columna, p.motivo});
        // When total() exceeds the rows listed, one extra row counts the rest: a total of 250 with
        // 100 listed adds "y 150 problemas más".
        if (problemas.total() > problemas.primeros().size())
            agregarFila(t, {QString(), QString(),
                            QStringLiteral("y %1 problemas más")
                                .arg(fields::textoAgrupado(
                                    double(problemas.total() - problemas.primeros().size())))});
        t->resizeColumnsToContents();
        capas->addWidget(t);
        QPushButton* informe =
            botones->addButton(QStringLiteral("Guardar informe…"), QDialogButtonBox::ActionRole);
        informe->setObjectName(QStringLiteral("cmdGuardarInforme"));
        // These values are copied into the click handler by value, so the CSV can be built later
        // from this report's data without the proceso that is only borrowed here.
        const bool libro = proceso.esLibro();
        QList<campana::Problema> lista = problemas.primeros();
        const qint64 mas = problemas.total() - lista.size();
        connect(informe, &QPushButton::clicked, this, [this, lista, mas, libro] {
            using formatos::Comillas;
            // A byte-order mark, so that a spreadsheet opens the accents as UTF-8.
            formatos::TextoCsv csv({u';', true, true});
            csv.fila({libro ? QStringLiteral("Fila") : QStringLiteral("Línea"),
                      QStringLiteral("Columna"), QStringLiteral("Motivo")});
            for (const campana::Problema& p : lista) {
                csv.campo(QString::number(p.numero))
                    .campo(p.columna, Comillas::Siempre)
                    .campo(p.motivo, Comillas::Siempre);
                csv.terminarFila();
            }
            // A trailing row counts the problems beyond the exported list, as in the table.
            if (mas > 0) {
                csv.campo({}).campo({}).campo(QStringLiteral("y %1 problemas más").arg(mas),
                                              Comillas::Siempre);
                csv.terminarFila();
            }
            guardarInforme(csv.bytes());
        });
        QPushButton* cerrar =
            botones->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
        cerrar->setObjectName(QStringLiteral("cmdCerrar"));
    } else {
        // r.acciones maps each pavement to a map from suggested action to section count; each pair
        // becomes one table row.
        const campana::Resumen& r = proceso.resumen();
        QTableWidget* t = tabla(informe_,
                                {QStringLiteral("Pavimento"), QStringLiteral("Acción sugerida"),
                                 QStringLiteral("Tramos")},
                                QStringLiteral("tblResumen"));
        for (auto p = r.acciones.cbegin(); p != r.acciones.cend(); ++p)
            for (auto a = p.value().cbegin(); a != p.value().cend(); ++a)
                agregarFila(t, {p.key(), a.key(), fields::textoAgrupado(double(a.value()))});
        t->resizeColumnsToContents();
        capas->addWidget(t);
        auto* total = new QLabel(QStringLiteral("%1 tramos; presupuesto total: %2 UF.")
                                     .arg(fields::textoAgrupado(double(r.secciones)),
                                          fields::textoAgrupado(r.presupuesto)),
                                 informe_);
        total->setObjectName(QStringLiteral("lblTotal"));
        capas->addWidget(total);
        auto* comunas = new QLabel(
            QStringLiteral("Comunas: %1.").arg(campana::textoComunas(r.comunas, bd_)), informe_);
        comunas->setObjectName(QStringLiteral("lblComunas"));
        comunas->setWordWrap(true);
        capas->addWidget(comunas);
        // Warnings are listed the same way as problems, but the store buttons remain available.
        const campana::Problemas& avisos = proceso.avisos();
        if (!avisos.vacio()) {
            auto* aviso = new QLabel(
                QStringLiteral("%1 con valores poco usuales: revíselos; no impiden guardar.")
                    .arg(avisos.total() == 1
                             ? QStringLiteral("1 aviso")
                             : QStringLiteral("%1 avisos")
                                   .arg(fields::textoAgrupado(double(avisos.total())))),
                informe_);
            aviso->setObjectName(QStringLiteral("lblAvisos"));
            capas->addWidget(aviso);
            QTableWidget* ta =
                tabla(informe_,
                      {proceso.esLibro() ? QStringLiteral("Fila") : QStringLiteral("Línea"),
                       QStringLiteral("Columna"), QStringLiteral("Aviso")},
                      QStringLiteral("tblAvisos"));
            for (const campana::Problema& p : avisos.primeros())
                agregarFila(ta, {QString::number(p.numero), p.columna, p.motivo});
            if (avisos.total() > avisos.primeros().size())
                agregarFila(ta, {QString(), QString(),
                                 QStringLiteral("y %1 avisos más")
                                     .arg(fields::textoAgrupado(
                                         double(avisos.total() - avisos.primeros().size())))});
            ta->resizeColumnsToContents();
            capas->addWidget(ta);
        }
        // Each store button carries its Duplicados policy into guardar. The box's accepted signal
        // is not connected, so the dialog closes only when guardar succeeds.
        const auto boton = [&](const QString& texto, const char* nombre,
                               campana::Duplicados duplicados) {
            QPushButton* b = botones->addButton(texto, QDialogButtonBox::AcceptRole);
            b->setObjectName(QLatin1String(nombre));
            connect(b, &QPushButton::clicked, this, [this, duplicados] { guardar(duplicados); });
            return b;
        };
        // When sections are already stored, the user must choose between omitting and replacing
        // them; otherwise a single button stores with Duplicados::Rechazar.
        if (r.duplicados > 0) {
            auto* repetidos = new QLabel(
                QStringLiteral("%1 (la misma comuna, calle, calzada, inicio, fin y año). «Omitir "
                               "duplicados» guarda solo los demás tramos; «Reemplazar» pone cada "
                               "tramo repetido en lugar de su proyecto, que conserva su número y "
                               "su programación.")
                    .arg(campana::textoDuplicados(r.duplicados)),
                informe_);
            repetidos->setObjectName(QStringLiteral("lblDuplicados"));
            repetidos->setWordWrap(true);
            capas->addWidget(repetidos);
            QTableWidget* td =
                tabla(informe_,
                      {proceso.esLibro() ? QStringLiteral("Fila") : QStringLiteral("Línea"),
                       QStringLiteral("Proyecto N°"), QStringLiteral("Calle"),
                       QStringLiteral("Calzada"), QStringLiteral("Desde"), QStringLiteral("Hasta")},
                      QStringLiteral("tblDuplicados"));
            for (const campana::Duplicado& d : proceso.duplicados())
                agregarFila(td, {QString::number(d.numero), QString::number(d.idProyecto), d.calle,
                                 d.calzada, d.desde, d.hasta});
            // When proceso lists fewer duplicates than r.duplicados, one row counts the rest: 40
            // duplicates with 25 listed adds "y 15 más".
            if (r.duplicados > proceso.duplicados().size())
                agregarFila(td, {QString(), QString(),
                                 QStringLiteral("y %1 más")
                                     .arg(fields::textoAgrupado(
                                         double(r.duplicados - proceso.duplicados().size())))});
            td->resizeColumnsToContents();
            capas->addWidget(td);
            // With every section already stored, omitting them would store nothing.
            boton(QStringLiteral("Omitir duplicados"), "cmdOmitirDuplicados",
                  campana::Duplicados::Omitir)
                ->setEnabled(r.secciones > r.duplicados);
            boton(QStringLiteral("Reemplazar"), "cmdReemplazar", campana::Duplicados::Reemplazar);
        } else {
            // Disabled when the file holds no sections, so an empty campaign offers nothing to
            // store.
            boton(r.secciones == 1 ? QStringLiteral("Guardar 1 proyecto")
                                   : QStringLiteral("Guardar %1 proyectos")
                                         .arg(fields::textoAgrupado(double(r.secciones))),
                  "cmdGuardarProyectos", campana::Duplicados::Rechazar)
                ->setEnabled(r.secciones > 0);
        }
        QPushButton* cancelar =
            botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    }
    // Only rejection is wired to the dialog; a store button closes it from guardar after success.
    connect(botones, &QDialogButtonBox::rejected, informe_, &QDialog::reject);
    capas->addWidget(botones);
    informe_->resize(760, 480);
    // open() shows the report window-modal and returns at once; all later work happens in the
    // button handlers.
    informe_->open();
}

// Takes a backup first, and nothing else runs if that fails. A new Proceso then reads ruta_ again
// with the chosen policy and the same ano_. Any reason found in the steps below stops it with the
// database left unchanged.
void ImportarCampana::guardar(campana::Duplicados duplicados) {
    QDialog* informe = informe_;
    QString respaldo, error;
    if (!db::respaldoAutomatico(bd_, QStringLiteral("importar-campana"), plataforma_.reloj.ahora(),
                                &respaldo, &error)) {
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("No se guardó ningún proyecto; la base de datos quedó como estaba.\n%1")
                .arg(error));
        return;
    }
    campana::Proceso proceso(plataforma_.reloj, bd_);
    proceso.fijarAno(ano_);
    const QString nombre = QFileInfo(ruta_).fileName();
    if (proceso.iniciar(ruta_, true, duplicados) &&
        !correr(proceso, QStringLiteral("Guardando los proyectos de «%1»…").arg(nombre)))
        return; // cancelled: the transaction is rolled back with the process
    // The checks run in order and the first reason found wins; each later check runs only while
    // motivo is still empty, so confirmar is reached only when all earlier checks passed.
    QString motivo = proceso.error();
    if (motivo.isEmpty() && !proceso.problemas().vacio())
        motivo = proceso.problemas().lineas().first();
    // The file is read again to store it; if it or the stored sections changed since it was
    // checked, the user has not seen what would be stored.
    if (motivo.isEmpty() && !(proceso.resumen() == revisado_))
        motivo = QStringLiteral("el archivo o los proyectos guardados cambiaron después de "
                                "revisarlo; vuelva a importarlo");
    // If confirmar fails, its own error text becomes the reason.
    if (motivo.isEmpty() && !proceso.confirmar())
        motivo = proceso.error();
    if (!motivo.isEmpty()) {
        plataforma_.mensajes.error(
            platform::kTituloError,
            QStringLiteral("No se guardó ningún proyecto; la base de datos quedó como estaba.\n%1")
                .arg(motivo));
        return;
    }
    const campana::Resumen& r = proceso.resumen();
    const qint64 repetidos = r.duplicados;
    // With Omitir, repeated sections are not counted: 10 sections with 3 repeated report 7. With
    // Reemplazar or Rechazar, all 10 count.
    const qint64 n =
        duplicados == campana::Duplicados::Omitir ? r.secciones - repetidos : r.secciones;
    // The report closes through accept rather than reject, and only after a confirmed store.
    if (informe)
        informe->accept();
    // Listeners learn the count stored and the per-commune totals before the confirmation message
    // appears.
    emit proyectosGuardados(n);
    emit comunasGuardadas(r.comunas);
    QString texto = n == 1 ? QStringLiteral("Se guardó 1 proyecto de «%1».").arg(nombre)
                           : QStringLiteral("Se guardaron %1 proyectos de «%2».")
                                 .arg(fields::textoAgrupado(double(n)), nombre);
    const QString cuantos = fields::textoAgrupado(double(repetidos));
    // The extra sentence depends on the policy: skipped sections for Omitir, replaced projects
    // otherwise; with no repeats nothing is added.
    if (repetidos > 0 && duplicados == campana::Duplicados::Omitir)
        texto += repetidos == 1
                     ? QStringLiteral(" Se omitió 1 tramo ya guardado.")
                     : QStringLiteral(" Se omitieron %1 tramos ya guardados.").arg(cuantos);
    else if (repetidos > 0)
        texto += repetidos == 1 ? QStringLiteral(" 1 de ellos reemplazó a un proyecto ya "
                                                 "guardado, que conserva su número y su "
                                                 "programación.")
                                : QStringLiteral(" %1 de ellos reemplazaron a proyectos ya "
                                                 "guardados, que conservan su número y su "
                                                 "programación.")
                                      .arg(cuantos);
    texto += QStringLiteral("\nComunas: %1.").arg(campana::textoComunas(r.comunas, bd_));
    // The "Tramos" line appears only when textoTramos returns text.
    if (const QString tramos = campana::textoTramos(proceso.resumen(), plataforma_.reloj.hoy());
        !tramos.isEmpty())
        texto += QStringLiteral("\nTramos: %1.").arg(tramos);
    plataforma_.mensajes.informar(platform::kTituloInformacion, texto);
}

// Proposes the campaign's name with "-problemas.csv": "norte.v2.xlsx" gives
// "norte.v2-problemas.csv", since completeBaseName keeps everything before the last dot.
void ImportarCampana::guardarInforme(const QByteArray& bytes) {
    // The campaign being read may not be overwritten by its own report.
    const std::optional<platform::SalidaPermitida> salida = platform::elegirSalida(
        plataforma_, QStringLiteral("Guardar informe"),
        QFileInfo(ruta_).completeBaseName() + QStringLiteral("-problemas.csv"),
        QStringLiteral("Texto CSV (*.csv)"), {ruta_});
    if (!salida)
        return;
    QString error;
    if (!platform::escribirArchivo(*salida, bytes, &error))
        plataforma_.mensajes.error(platform::kTituloError, error);
}
