#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>

namespace formatos {

// A count as people read it: a point between groups of three digits ("1.048.576").
QString cantidad(qint64 n);

// A cell as a problem quotes it: at most 60 characters, control characters made visible.
QString citar(const QString& celda);

// The problems found in a file, for a person to read: the first kMaximo kept whole, all of them
// counted. A file of a million faulty lines then costs neither a million texts in memory nor a
// listing nobody reads. T is a QString or has texto().
template <typename T> class ListaProblemas {
public:
    static constexpr int kMaximo = 200;

    // Once full, the caller may skip building the problem and only count() it.
    bool lleno() const { return primeros_.size() >= kMaximo; }
    void agregar(T p) {
        if (!lleno())
            primeros_.append(std::move(p));
        ++total_;
    }
    void contar() { ++total_; } // one more beyond the kept ones
    const QList<T>& primeros() const { return primeros_; }
    qint64 total() const { return total_; }
    bool vacio() const { return total_ == 0; }

    // The kept problems' texts, then "y N problemas más" (`cuales`: "avisos", …) when some
    // were left out.
    QStringList lineas(const QString& cuales = QStringLiteral("problemas")) const {
        QStringList l;
        for (const T& p : primeros_) {
            if constexpr (std::is_same_v<T, QString>)
                l << p;
            else
                l << p.texto();
        }
        if (total_ > primeros_.size())
            l << QStringLiteral("y %1 %2 más").arg(cantidad(total_ - primeros_.size()), cuales);
        return l;
    }

private:
    QList<T> primeros_;
    qint64 total_ = 0;
};

} // namespace formatos
