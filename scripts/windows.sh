#!/usr/bin/env bash
# TelpaVidu for 64-bit Windows, cross-built on Debian 12 with MinGW-w64, packed by NSIS.
#
#   scripts/windows.sh            packages, sources, libraries, Qt, TelpaVidu, installer
#   scripts/windows.sh --probar   the same, then the tests under Wine (see README, "Windows")
#
# Qt and the libraries are built once into ~/.cache/telpavidu-windows (TELPA_WINDOWS_CACHE), a
# stamp per finished step in its folder hechos/: an interrupted run starts again where it
# stopped, and a step whose stamp is there is skipped (remove the stamp to repeat it). Every
# source is a Debian source package (`apt-get source`). Long steps run at the lowest priority
# (nice 19) with TELPA_WINDOWS_TAREAS jobs (2), each with its log registro-<paso>.log.
set -euo pipefail

RAIZ=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${TELPA_WINDOWS_CACHE:-$HOME/.cache/telpavidu-windows}
FUENTES=$CACHE/fuentes
OBRA=$CACHE/obra
PREFIJO=$CACHE/prefijo
HECHOS=$CACHE/hechos
SALIDA=${TELPA_WINDOWS_SALIDA:-$RAIZ/build-windows}
TAREAS=${TELPA_WINDOWS_TAREAS:-2}
MINGW=x86_64-w64-mingw32
# The cross toolchain as Qt's builds remember it: a copy in the cache, not a worktree's path.
CADENA=$CACHE/mingw-w64-x86_64.cmake
HOST_CMAKE=/usr/lib/x86_64-linux-gnu/cmake
VERSION_QT=6.4.2

probar=0
for a in "$@"; do
    case $a in
    --probar) probar=1 ;;
    -h | --help)
        sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "Opción desconocida: $a (use --probar o --help)" >&2
        exit 2
        ;;
    esac
done

mkdir -p "$FUENTES" "$OBRA" "$PREFIJO" "$HECHOS" "$SALIDA"
export TELPA_PREFIJO_WINDOWS=$PREFIJO

lento() { nice -n 19 "$@"; }

# Runs step $1 (the rest is the command) unless its stamp exists; the stamp keeps its seconds.
paso() {
    local nombre=$1
    shift
    if [ -e "$HECHOS/$nombre" ]; then
        echo "== $nombre: ya hecho ($(cat "$HECHOS/$nombre") s)"
        return 0
    fi
    echo "== $nombre ($(date -u +%H:%M:%S) UTC)"
    local inicio=$SECONDS
    "$@"
    echo "$((SECONDS - inicio))" >"$HECHOS/$nombre"
}

# Runs a command into registro-$1.log; on failure shows the log's end and stops.
registrado() {
    local registro=$CACHE/registro-$1.log
    shift
    if ! "$@" >"$registro" 2>&1; then
        tail -n 40 "$registro" >&2
        echo "Falló; registro completo en $registro" >&2
        exit 1
    fi
}

# --- Debian packages --------------------------------------------------------------------------
paquetes=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
    cmake ninja-build pkg-config ccache dpkg-dev tcl perl
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    nsis icoutils librsvg2-bin
)
if [ "$probar" = 1 ]; then
    paquetes+=(wine64 wine xvfb xauth imagemagick)
fi

instalar_paquetes() {
    local faltan=() p
    for p in "${paquetes[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            faltan+=("$p")
    done
    [ ${#faltan[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "Faltan paquetes. Instálelos con: apt-get install ${faltan[*]}" >&2
        exit 1
    fi
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    echo "Instalando: ${faltan[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
        --no-install-recommends "${faltan[@]}"
}
instalar_paquetes

# --- Sources ----------------------------------------------------------------------------------
# apt-get source needs a deb-src entry for bookworm; added when missing (as root).
asegurar_deb_src() {
    if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'; then
        return 0
    fi
    local lista=/etc/apt/sources.list.d/telpavidu-fuentes.sources
    if [ "$(id -u)" -ne 0 ]; then
        echo "Falta una entrada deb-src de bookworm. Como root, cree $lista con:" >&2
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >&2
        echo "y ejecute: apt-get update" >&2
        exit 1
    fi
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >"$lista"
    apt-get update -qq
}

# fuente PAQUETE CARPETA: the Debian source package unpacked (patches applied) in $FUENTES.
fuente() {
    local paquete=$1 carpeta=$2
    [ -d "$FUENTES/$carpeta" ] && return 0
    asegurar_deb_src
    if ! (cd "$FUENTES" && apt-get source -qq "$paquete") || [ ! -d "$FUENTES/$carpeta" ]; then
        echo "No se pudo obtener la fuente de $paquete. Obténgala con:" >&2
        echo "    cd $FUENTES && apt-get source $paquete" >&2
        echo "(se espera la carpeta $FUENTES/$carpeta)" >&2
        exit 1
    fi
}

fuentes() {
    fuente qt6-base "qt6-base-$VERSION_QT+dfsg"
    fuente qt6-svg "qt6-svg-$VERSION_QT"
    fuente qt6-charts "qt6-charts-$VERSION_QT"
    fuente sqlite3 sqlite3-3.40.1
    fuente libzip libzip-1.7.3
    fuente pugixml pugixml-1.13
    fuente libxlsxwriter libxlsxwriter-1.1.4
}
paso fuentes fuentes

# Qt 6.4's Windows platform plugin asks for features that this build's choices leave without
# their code: dynamic OpenGL, on while OpenGL is off (the program draws no OpenGL), and the
# DirectWrite 3 font database, built by Qt Gui only with Direct2D, which is off. Each such place
# is made to ask for both features, once, in the unpacked Debian source.
parchear_qtbase() {
    local d="$FUENTES/qt6-base-$VERSION_QT+dfsg/src/plugins/platforms/windows"
    local ventana=$d/qwindowswindow.cpp integracion=$d/qwindowsintegration.cpp
    grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$ventana" ||
        sed -i '/^static inline bool isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' "$ventana"
    grep -q 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$integracion" ||
        sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$integracion"
    grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$ventana" &&
        [ "$(grep -c 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$integracion")" = 2 ]
}
parchear_qtbase

cp "$RAIZ/cmake/mingw-w64-x86_64.cmake" "$CADENA.nuevo"
if ! cmp -s "$CADENA.nuevo" "$CADENA"; then mv "$CADENA.nuevo" "$CADENA"; else rm "$CADENA.nuevo"; fi

# CMake for a library of the cross prefix: release, installed into $PREFIJO.
cmake_cruzado() {
    lento cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$CADENA" -DTELPA_PREFIJO_WINDOWS="$PREFIJO" \
        -DCMAKE_INSTALL_PREFIX="$PREFIJO" -DCMAKE_BUILD_TYPE=Release "$@"
}

# --- SQLite (Debian's Qt source leaves out the copy Qt carries) -----------------------------
# One DLL, which Qt's driver and the program both load: the program binds its many-row inserts
# through the connection the driver opened, which a second, static copy of the engine (with
# globals of its own) must not touch.
sqlite() {
    local obra=$OBRA/sqlite3
    mkdir -p "$obra" "$PREFIJO/include" "$PREFIJO/lib" "$PREFIJO/bin" "$PREFIJO/lib/pkgconfig"
    # The single-file form is generated by the source's own makefile (tclsh).
    [ -f "$obra/sqlite3.c" ] ||
        (cd "$obra" && registrado sqlite3-configurar "$FUENTES/sqlite3-3.40.1/configure" --disable-tcl &&
            registrado sqlite3-amalgama lento make sqlite3.c)
    registrado sqlite3 lento $MINGW-gcc-posix -O2 -shared "$obra/sqlite3.c" \
        -o "$PREFIJO/bin/libsqlite3-0.dll" -Wl,--out-implib,"$PREFIJO/lib/libsqlite3.dll.a" \
        -DSQLITE_API=__declspec\(dllexport\) \
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 \
        -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE \
        -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_SECURE_DELETE \
        -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_OMIT_LOAD_EXTENSION
    rm -f "$PREFIJO/lib/libsqlite3.a"
    cp "$obra/sqlite3.h" "$obra/sqlite3ext.h" "$PREFIJO/include/"
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SQLite\nDescription: SQL database engine\nVersion: 3.40.1\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
        "$PREFIJO" >"$PREFIJO/lib/pkgconfig/sqlite3.pc"
}
paso sqlite3-compartida sqlite

# --- Qt Base: Core, Gui, Widgets, Sql (SQLite), Test; no network, D-Bus, OpenGL or ICU -------
qtbase_configurar() {
    mkdir -p "$OBRA/qtbase"
    (cd "$OBRA/qtbase" && registrado qtbase-configurar cmake_cruzado \
        -S "$FUENTES/qt6-base-$VERSION_QT+dfsg" -B . \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=$HOST_CMAKE \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DQT_BUILD_MANUAL_TESTS=OFF \
        -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_icu=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF \
        -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_direct2d=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF \
        -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
        -DFEATURE_sql_db2=OFF -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
        -DSQLite3_INCLUDE_DIR="$PREFIJO/include" -DSQLite3_LIBRARY="$PREFIJO/lib/libsqlite3.dll.a" \
        -DFEATURE_system_zlib=ON -DFEATURE_testlib=ON -DFEATURE_sql=ON -DFEATURE_widgets=ON \
        -DFEATURE_gui=ON)
}
# Ninja resumes an interrupted build by itself.
qtbase_compilar() { registrado qtbase lento cmake --build "$OBRA/qtbase" --parallel "$TAREAS"; }
qtbase_instalar() { registrado qtbase-instalar cmake --install "$OBRA/qtbase"; }
paso qtbase-configurado qtbase_configurar
paso qtbase-compilado qtbase_compilar
paso qtbase-instalado qtbase_instalar

# Further Qt modules through the toolchain Qt Base installed (host tools from Debian's Qt).
modulo_qt() {
    local nombre=$1 carpeta=$2
    mkdir -p "$OBRA/$nombre"
    (cd "$OBRA/$nombre" && registrado "$nombre-configurar" lento cmake -G Ninja \
        -S "$FUENTES/$carpeta" -B . \
        -DCMAKE_TOOLCHAIN_FILE="$PREFIJO/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$CADENA" -DTELPA_PREFIJO_WINDOWS="$PREFIJO" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=$HOST_CMAKE \
        -DCMAKE_INSTALL_PREFIX="$PREFIJO" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF)
    registrado "$nombre" lento cmake --build "$OBRA/$nombre" --parallel "$TAREAS"
    registrado "$nombre-instalar" cmake --install "$OBRA/$nombre"
}
paso qtsvg modulo_qt qtsvg "qt6-svg-$VERSION_QT"
paso qtcharts modulo_qt qtcharts "qt6-charts-$VERSION_QT"

# --- libzip, pugixml, libxlsxwriter ------------------------------------------------------------
# zlib is MinGW's (libz-mingw-w64-dev); no other compression or crypto library.
libzip() {
    registrado libzip-configurar cmake_cruzado -S "$FUENTES/libzip-1.7.3" -B "$OBRA/libzip" \
        -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOC=OFF
    registrado libzip lento cmake --build "$OBRA/libzip" --parallel "$TAREAS"
    registrado libzip-instalar cmake --install "$OBRA/libzip"
}
pugixml() {
    registrado pugixml-configurar cmake_cruzado -S "$FUENTES/pugixml-1.13" -B "$OBRA/pugixml" \
        -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
    registrado pugixml lento cmake --build "$OBRA/pugixml" --parallel "$TAREAS"
    registrado pugixml-instalar cmake --install "$OBRA/pugixml"
}
xlsxwriter() {
    registrado xlsxwriter-configurar cmake_cruzado -S "$FUENTES/libxlsxwriter-1.1.4" \
        -B "$OBRA/xlsxwriter" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
    registrado xlsxwriter lento cmake --build "$OBRA/xlsxwriter" --parallel "$TAREAS"
    registrado xlsxwriter-instalar cmake --install "$OBRA/xlsxwriter"
}
paso libzip libzip
paso pugixml pugixml
paso xlsxwriter xlsxwriter

# --- TelpaVidu ---------------------------------------------------------------------------------
# Not stamped: the build folder keeps what is up to date, so this is the cached build.
OBRA_TELPA=$SALIDA/obra
# The window program and its console twin (telpavidu.com, for the command line).
objetivos=(telpavidu telpavidu_consola)
pruebas=()
if [ "$probar" = 1 ]; then
    for s in db evaluation scope costs platform formats; do
        [ -d "$RAIZ/tests/$s" ] && pruebas+=("test_$s")
    done
fi
# Benchmarks run under Wine beside the Debian build's, with the arguments each is given.
declare -A bancos=([bench_evaluacion]="" [bench_campana]="xlsx" [bench_exportar]="")
[ "$probar" = 1 ] && objetivos+=("${pruebas[@]}" "${!bancos[@]}")
echo "== telpavidu ($(date -u +%H:%M:%S) UTC)"
inicio=$SECONDS
registrado telpavidu-configurar cmake -G Ninja -S "$RAIZ" -B "$OBRA_TELPA" \
    -DCMAKE_TOOLCHAIN_FILE="$PREFIJO/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$CADENA" -DTELPA_PREFIJO_WINDOWS="$PREFIJO" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=$HOST_CMAKE \
    -DCMAKE_BUILD_TYPE=Release -DTELPA_ESTRICTO=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
registrado telpavidu lento cmake --build "$OBRA_TELPA" --parallel "$TAREAS" --target "${objetivos[@]}"
echo "   $((SECONDS - inicio)) s"

# --- What windeployqt would gather, by hand -----------------------------------------------------
version=$(sed -n 's/^project(TelpaVidu VERSION \([0-9.]*\).*/\1/p' "$RAIZ/CMakeLists.txt")
DESPLIEGUE=$SALIDA/TelpaVidu
GCC_DLLS=$(dirname "$($MINGW-g++-posix -print-libgcc-file-name)")
# Folders a needed DLL is taken from; any other (Windows' own) is the system's.
carpetas_dll=("$PREFIJO/bin" "$GCC_DLLS" "/usr/$MINGW/lib" "/usr/$MINGW/bin")

dlls_de() { $MINGW-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
buscar_dll() {
    local c
    for c in "${carpetas_dll[@]}"; do
        [ -f "$c/$1" ] && { echo "$c/$1"; return 0; }
    done
    return 1
}
# Copies into $2 every DLL $1 needs, and theirs, that is not Windows' own.
copiar_dependencias() {
    local pendiente=("$1") hecho=" " d ruta
    while [ ${#pendiente[@]} -gt 0 ]; do
        local actual=${pendiente[0]}
        pendiente=("${pendiente[@]:1}")
        for d in $(dlls_de "$actual"); do
            case $hecho in *" $d "*) continue ;; esac
            hecho+="$d "
            if ruta=$(buscar_dll "$d"); then
                cp -u "$ruta" "$2/"
                pendiente+=("$ruta")
            fi
        done
    done
}

desplegar() {
    rm -rf "$DESPLIEGUE"
    mkdir -p "$DESPLIEGUE"/{platforms,sqldrivers,imageformats,styles,iconengines,translations}
    local e
    for e in telpavidu.exe telpavidu.com; do
        cp "$OBRA_TELPA/$e" "$DESPLIEGUE/"
        $MINGW-strip "$DESPLIEGUE/$e"
    done
    cp -r "$OBRA_TELPA/ayuda" "$DESPLIEGUE/"
    cp "$RAIZ"/templates/*.xlsx "$DESPLIEGUE/"
    cp "$OBRA_TELPA/paquete/telpavidu.ico" "$DESPLIEGUE/"
    local p
    for p in platforms/qwindows sqldrivers/qsqlite imageformats/qsvg imageformats/qico \
        styles/qwindowsvistastyle iconengines/qsvgicon; do
        cp "$PREFIJO/plugins/$p.dll" "$DESPLIEGUE/$p.dll"
    done
    local f
    for f in "$DESPLIEGUE/telpavidu.exe" "$DESPLIEGUE"/*/*.dll; do
        copiar_dependencias "$f" "$DESPLIEGUE"
    done
    # Qt's own texts in Spanish (Debian's qt6-translations-l10n, built from qt6-translations).
    cp /usr/share/qt6/translations/qtbase_es.qm "$DESPLIEGUE/translations/"
    # Plugins and translations beside the program, wherever it is installed.
    printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$DESPLIEGUE/qt.conf"
}
echo "== despliegue"
desplegar

# --- The installer ------------------------------------------------------------------------------
# The uninstaller deletes exactly the files deployed, then the folders left empty.
lista_desinstalar() {
    (
        cd "$DESPLIEGUE"
        find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
        find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
    ) >"$SALIDA/desinstalar.nsh"
}
instalador() {
    lista_desinstalar
    makensis -V2 -DVERSION="$version" -DORIGEN="$DESPLIEGUE" -DICONO="$DESPLIEGUE/telpavidu.ico" \
        -DLISTA="$SALIDA/desinstalar.nsh" -DSALIDA="$SALIDA/TelpaVidu-$version-instalador.exe" \
        "$RAIZ/dist/windows/telpavidu.nsi"
}
echo "== instalador"
instalador
echo "Instalador: $SALIDA/TelpaVidu-$version-instalador.exe"

[ "$probar" = 1 ] || exit 0

# --- Under Wine -----------------------------------------------------------------------------------
# No Mono or Gecko to offer, and no menu entries or links on the host's desktop.
export WINEPREFIX=$CACHE/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winenativa() { echo "Z:${1//\//\\}"; }
prefijo_wine() {
    registrado wineboot wine wineboot -i
    # The prefix's Desktop, Documents… are links to $HOME: folders of its own instead, so the
    # installer's shortcuts stay inside the prefix.
    local d
    for d in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
        if [ -L "$d" ]; then rm "$d" && mkdir "$d"; fi
    done
}
paso prefijo-wine prefijo_wine
PRUEBAS=$SALIDA/pruebas
mkdir -p "$PRUEBAS"
fallos=0

# The core suites, with the DLLs and plugins deployed beside them.
echo "== pruebas bajo Wine ($(date -u +%H:%M:%S) UTC)"
inicio=$SECONDS
cp -u "$DESPLIEGUE"/*.dll "$PRUEBAS/"
cp "$PREFIJO"/bin/Qt6Test.dll "$PRUEBAS/"
mkdir -p "$PRUEBAS/platforms" "$PRUEBAS/sqldrivers"
# Qt's offscreen platform needs FreeType, which this build leaves out: the suites' windows
# are real Windows ones, shown by Wine on a virtual display of their own.
cp "$PREFIJO/plugins/platforms/qwindows.dll" "$PRUEBAS/platforms/"
pantalla=:$((90 + RANDOM % 9))
Xvfb "$pantalla" -screen 0 1366x768x24 >/dev/null 2>&1 &
xvfb=$!
sleep 2
cp "$PREFIJO/plugins/sqldrivers/qsqlite.dll" "$PRUEBAS/sqldrivers/"
# Under Wine a Qt test's report reaches no standard output: each class writes it to a file
# (-o), one class per run, as the suites' own main would run them.
for o in "${pruebas[@]}"; do
    cp "$OBRA_TELPA/tests/$o.exe" "$PRUEBAS/"
    copiar_dependencias "$PRUEBAS/$o.exe" "$PRUEBAS"
    for clase in $(sed -n 's/^TELPA_PRUEBA(\([A-Za-z0-9_]*\)).*/\1/p' "$RAIZ/tests/${o#test_}"/*.cpp); do
        [ "$clase" = TestPostgres ] && continue
        informe=$CACHE/registro-wine-$clase.log
        t=$SECONDS
        (cd "$PRUEBAS" && DISPLAY=$pantalla QT_PLUGIN_PATH="$(winenativa "$PRUEBAS")" \
            timeout 1200 wine "$o.exe" --clase "$clase" -o "$(winenativa "$informe"),txt" \
            >/dev/null 2>&1) && bien=1 || bien=0
        echo "   $o $clase: $(grep -a '^Totals' "$informe" 2>/dev/null | cut -d, -f1-3) ($((SECONDS - t)) s)"
        if [ "$bien" = 0 ]; then
            grep -a -A2 '^FAIL' "$informe" 2>/dev/null | head -12
            fallos=$((fallos + 1))
        fi
    done
done
echo "   pruebas: $((SECONDS - inicio)) s"

# The same campaigns through the Debian build and the Windows one: the files must be equal.
echo "== evaluar: Debian y Windows"
OBRA_DEBIAN=${TELPA_OBRA_DEBIAN:-$RAIZ/build}
if [ ! -x "$OBRA_DEBIAN/telpavidu" ]; then
    echo "Falta la compilación de Debian; hágala con:" >&2
    echo "    cmake -S $RAIZ -B $OBRA_DEBIAN && cmake --build $OBRA_DEBIAN --target telpavidu" >&2
    exit 1
fi
COMPARA=$SALIDA/comparacion
rm -rf "$COMPARA"
mkdir -p "$COMPARA"
for campana in "$RAIZ"/fuzz/semillas/campana_texto/{valida,windows1252,comillas}.csv \
    "$RAIZ"/fuzz/semillas/xlsx/campana.xlsx; do
    n=$(basename "$campana")
    "$OBRA_DEBIAN/telpavidu" evaluar "$campana" --base-datos "$COMPARA/debian.sqlite" \
        --salida "$COMPARA/debian-$n.csv" >"$COMPARA/debian-$n.txt" 2>&1 || true
    wine "$DESPLIEGUE/telpavidu.com" evaluar "$(winenativa "$campana")" \
        --base-datos "$(winenativa "$COMPARA/windows.sqlite")" \
        --salida "$(winenativa "$COMPARA/windows-$n.csv")" >"$COMPARA/windows-$n.txt" 2>&1 || true
    # A console's lines end with CRLF on Windows; what is printed may name paths each system
    # spells its own way.
    mensajes_iguales=0
    diff <(tr -d '\r' <"$COMPARA/windows-$n.txt") "$COMPARA/debian-$n.txt" >/dev/null &&
        mensajes_iguales=1
    if [ -s "$COMPARA/debian-$n.csv" ] && cmp -s "$COMPARA/debian-$n.csv" "$COMPARA/windows-$n.csv"; then
        echo "   $n: salida idéntica ($(wc -c <"$COMPARA/debian-$n.csv") bytes)"
    elif [ ! -e "$COMPARA/debian-$n.csv" ] && [ ! -e "$COMPARA/windows-$n.csv" ] &&
        [ "$mensajes_iguales" = 1 ]; then
        # A file with problems: both refuse it, with the same report.
        echo "   $n: rechazado por ambos con el mismo informe ($(wc -l <"$COMPARA/debian-$n.txt") líneas)"
    else
        echo "   $n: LAS SALIDAS DIFIEREN: diff $COMPARA/debian-$n.csv $COMPARA/windows-$n.csv"
        fallos=$((fallos + 1))
    fi
    if [ "$mensajes_iguales" = 0 ]; then
        echo "   $n: los mensajes difieren (véase diff $COMPARA/debian-$n.txt $COMPARA/windows-$n.txt)"
    fi
done

# The same benchmarks on this machine, natively and under Wine, one after the other: the
# figures of a run are compared with each other, never with another day's.
echo "== bancos de prueba: Debian y Windows (Wine)"
for b in bench_evaluacion bench_exportar bench_campana; do
    cp "$OBRA_TELPA/bench/$b.exe" "$PRUEBAS/"
    copiar_dependencias "$PRUEBAS/$b.exe" "$PRUEBAS"
    echo "-- $b ${bancos[$b]}"
    if [ -x "$OBRA_DEBIAN/bench/$b" ]; then
        # shellcheck disable=SC2086 # the arguments are words
        "$OBRA_DEBIAN/bench/$b" ${bancos[$b]} 2>&1 | sed 's/^/   Debian:  /' ||
            echo "   Debian:  falló"
    else
        echo "   Debian:  falta $OBRA_DEBIAN/bench/$b (cmake --build $OBRA_DEBIAN --target $b)"
    fi
    # shellcheck disable=SC2086
    (cd "$PRUEBAS" && DISPLAY=$pantalla QT_PLUGIN_PATH="$(winenativa "$PRUEBAS")" \
        timeout 1800 wine "$b.exe" ${bancos[$b]} 2>&1 | tr -d '\r' | sed 's/^/   Windows: /') ||
        echo "   Windows: falló"
done

# The window on a virtual display, and its picture.
echo "== ventana bajo Wine"
DISPLAY=$pantalla wine "$DESPLIEGUE/telpavidu.exe" --base-datos "$(winenativa "$COMPARA/ventana.sqlite")" \
    >"$CACHE/registro-wine-ventana.log" 2>&1 &
ventana=$!
sleep "${TELPA_WINDOWS_ESPERA:-25}"
import -display "$pantalla" -window root "$SALIDA/ventana-wine.png"
echo "   captura: $SALIDA/ventana-wine.png"
kill "$ventana" 2>/dev/null || true

# The installer, silent, for this user; then the program installed answers.
echo "== instalador bajo Wine"
wine "$SALIDA/TelpaVidu-$version-instalador.exe" /S /CurrentUser
instalado=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/TelpaVidu
if [ -x "$instalado/telpavidu.com" ] || [ -f "$instalado/telpavidu.com" ]; then
    wine "$instalado/telpavidu.com" --version | tr -d '\r'
    DISPLAY=$pantalla wine "$instalado/telpavidu.exe" >/dev/null 2>&1 &
    sleep "${TELPA_WINDOWS_ESPERA:-25}"
    import -display "$pantalla" -window root "$SALIDA/instalado-wine.png"
    echo "   captura: $SALIDA/instalado-wine.png"
    kill $! 2>/dev/null || true
else
    echo "   NO SE INSTALÓ en $instalado"
    fallos=$((fallos + 1))
fi
wineserver -k 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true

echo "$fallos fallos"
[ "$fallos" -eq 0 ]
