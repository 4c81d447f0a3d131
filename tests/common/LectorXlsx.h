/*
 * Loads every entry of a zip into memory at construction, then answers questions about it with
 * XPath over parsed parts. Each part is parsed on first request and cached, so later calls share
 * one document per part. The cell helpers resolve a cell's style index through cellXfs to its
 * border, font and number format in xl/styles.xml. A file that cannot be opened or fully read
 * leaves the reader with no parts.
 */
#pragma once

// Reads a produced .xlsx back part by part, independently of the workbook layer, so that tests
// check the file itself: cell values and types, styles, protection, element order.

#include <QFile>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <memory>
#include <string>

namespace pruebas {

class LectorXlsx {
public:
    explicit LectorXlsx(const QString& ruta) {
        int e = 0;
        zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &e);
        if (!z)
            return;
        const zip_int64_t n = zip_get_num_entries(z, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            // An entry whose metadata cannot be read is skipped; reading goes on with the next
            // one.
            if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
                continue;
            std::string datos(st.size, '\0');
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            // A short read, or an entry that cannot be opened, discards everything read so far, so
            // valido() reports false rather than a partial file.
            if (!f || zip_fread(f, datos.data(), st.size) != zip_int64_t(st.size)) {
                if (f)
                    zip_fclose(f);
                zip_discard(z);
                partes_.clear();
                return;
            }
            zip_fclose(f);
            // Entries with the same name overwrite one another, and the last one read is kept.
            partes_[st.name] = std::move(datos);
        }
        zip_discard(z);
    }

    bool valido() const { return !partes_.empty(); }
    bool tiene(const std::string& parte) const { return partes_.count(parte) != 0; }
    QStringList partes() const {
        QStringList l;
        for (const auto& p : partes_)
            l << QString::fromStdString(p.first);
        return l;
    }
    std::string texto(const std::string& parte) const {
        auto it = partes_.find(parte);
        return it == partes_.end() ? std::string() : it->second;
    }
    // Parsed part, kept for the reader's lifetime.
    const pugi::xml_document& xml(const std::string& parte) const {
        // operator[] inserts an empty pointer for a new name. An absent part parses an empty
        // buffer, giving a document in which every query returns a null node.
        auto& doc = docs_[parte];
        if (!doc) {
            doc = std::make_unique<pugi::xml_document>();
            const std::string t = texto(parte);
            // parse_ws_pcdata_single keeps text made only of whitespace when it is an element's
            // sole child, so a <t> holding a space reads as a space.
            doc->load_buffer(t.data(), t.size(),
                             pugi::parse_default | pugi::parse_ws_pcdata_single);
        }
        return *doc;
    }

    // One sheet's cells.
    pugi::xml_node celda(const std::string& hoja, const char* ref) const {
        const std::string q = "/worksheet/sheetData/row/c[@r='" + std::string(ref) + "']";
        return xml(hoja).select_node(q.c_str()).node();
    }
    // The cell's text as a reader sees it: shared, inline (all runs) or raw value.
    QString valor(const std::string& hoja, const char* ref) const {
        const pugi::xml_node c = celda(hoja, ref);
        const std::string t = c.attribute("t").value();
        if (t == "s") {
            const int i = c.child("v").text().as_int();
            // XPath positions count from 1, so shared string index 0 is /sst/si[1].
            const auto si = xml("xl/sharedStrings.xml")
                                .select_node(("/sst/si[" + std::to_string(i + 1) + "]").c_str())
                                .node();
            return textoDe(si);
        }
        if (t == "inlineStr")
            return textoDe(c.child("is"));
        // Any other cell type returns the raw <v> text, and a missing cell yields an empty string.
        return QString::fromUtf8(c.child("v").text().get());
    }
    int estilo(const std::string& hoja, const char* ref) const {
        // A missing cell, or one without an s attribute, reports style 0.
        return celda(hoja, ref).attribute("s").as_int();
    }
    pugi::xml_node xf(int s) const {
        return xml("xl/styles.xml")
            .select_node(("/styleSheet/cellXfs/xf[" + std::to_string(s + 1) + "]").c_str())
            .node();
    }
    // Line style of one side ("left", "right", "top", "bottom") of the cell; empty for none.
    QString lado(const std::string& hoja, const char* ref, const char* nombre) const {
        // Style index s picks xf[s+1], and its borderId b picks border[b+1], because XPath
        // positions count from 1.
        const int b = xf(estilo(hoja, ref)).attribute("borderId").as_int();
        const auto borde =
            xml("xl/styles.xml")
                .select_node(("/styleSheet/borders/border[" + std::to_string(b + 1) + "]").c_str())
                .node();
        return QString::fromUtf8(borde.child(nombre).attribute("style").value());
    }
    QString colorLado(const std::string& hoja, const char* ref, const char* nombre) const {
        const int b = xf(estilo(hoja, ref)).attribute("borderId").as_int();
        const auto borde =
            xml("xl/styles.xml")
                .select_node(("/styleSheet/borders/border[" + std::to_string(b + 1) + "]").c_str())
                .node();
        // Only an indexed colour is read; a colour given any other way returns empty.
        return QString::fromUtf8(borde.child(nombre).child("color").attribute("indexed").value());
    }
    bool negrita(const std::string& hoja, const char* ref) const {
        const int f = xf(estilo(hoja, ref)).attribute("fontId").as_int();
        const auto fuente =
            xml("xl/styles.xml")
                .select_node(("/styleSheet/fonts/font[" + std::to_string(f + 1) + "]").c_str())
                .node();
        // A bare <b/> counts as bold, while <b val="0"> does not.
        return fuente.child("b") && fuente.child("b").attribute("val").as_bool(true);
    }
    int formatoNumero(const std::string& hoja, const char* ref) const {
        return xf(estilo(hoja, ref)).attribute("numFmtId").as_int();
    }

private:
    static QString textoDe(const pugi::xml_node& n) {
        std::string s;
        // Joins the plain <t> children and the <t> of each <r> run in document order, ignoring any
        // other children.
        for (pugi::xml_node h : n.children()) {
            if (std::string(h.name()) == "t")
                s += h.text().get();
            else if (std::string(h.name()) == "r")
                s += h.child("t").text().get();
        }
        return QString::fromStdString(s);
    }

    std::map<std::string, std::string> partes_;
    // It is mutable so the const accessors can fill the cache; the parsed documents live until the
    // reader is destroyed.
    mutable std::map<std::string, std::unique_ptr<pugi::xml_document>> docs_;
};

} // namespace pruebas
