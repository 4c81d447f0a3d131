#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

// Median of a set of timings (the mean of the two middle ones for an even count).
template <typename Contenedor> double mediana(Contenedor tiempos) {
    std::vector<double> v(std::begin(tiempos), std::end(tiempos));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median in milliseconds of `veces` runs of `paso`, each preceded by `preparar`.
inline double medir(int veces, const std::function<void()>& preparar,
                    const std::function<void()>& paso) {
    QList<double> ms;
    for (int i = 0; i < veces; ++i) {
        preparar();
        QElapsedTimer t;
        t.start();
        paso();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    return mediana(ms);
}

// The database a benchmark works on: TELPA_BENCH_BASE (an empty server database,
// postgresql://...) when it is set, otherwise the new file `archivo` in `dir`.
inline QString baseDelBanco(const QTemporaryDir& dir,
                            const QString& archivo = QStringLiteral("bench.sqlite")) {
    const QString servidor = qEnvironmentVariable("TELPA_BENCH_BASE");
    return servidor.isEmpty() ? dir.filePath(archivo) : servidor;
}

// Windows drawn off screen unless the caller chose a platform. Not on Windows, whose Qt (built
// without FreeType) has no offscreen platform: the windows there are real ones.
inline void ventanasFueraDePantalla() {
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

// One line of the report; a `limite` of 0 is a figure without a target.
inline bool informar(const char* que, double ms, double limite) {
    const bool ok = limite <= 0 || ms <= limite;
    if (limite <= 0)
        std::printf("%-58s %8.2f ms\n", que, ms);
    else
        std::printf("%-58s %8.2f ms  (límite %5.0f ms)  %s\n", que, ms, limite,
                    ok ? "cumple" : "NO CUMPLE");
    return ok;
}

// Processor time of this process so far, user and system, in seconds: on a busy machine the
// time on the clock counts the other programs too.
inline double procesador() {
#ifdef Q_OS_WIN
    FILETIME creado{}, terminado{}, sistema{}, usuario{};
    ::GetProcessTimes(::GetCurrentProcess(), &creado, &terminado, &sistema, &usuario);
    const auto segundos = [](const FILETIME& t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return segundos(usuario) + segundos(sistema);
#else
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
#endif
}

// The largest memory this process has held so far, in MB (its peak resident set; on Windows
// its peak working set).
inline double memoriaMaxima() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS c{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c);
    return double(c.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;
#endif
}
