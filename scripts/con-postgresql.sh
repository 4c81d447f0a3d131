#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL server of its own: initdb into a temporary folder
# as an unprivileged user, listening on 127.0.0.1 only, on a port the kernel gives, with its
# socket in a private folder and a password for TCP logins. The command finds the server through
#   TELPA_PRUEBAS_POSTGRESQL  postgresql://telpa@127.0.0.1:PUERTO/telpa_pruebas
#   PGPASSFILE                a private password file for that role (read by the driver)
# The role may create databases, so that every test can have a fresh one. Whatever the command
# does, the server is stopped and its folder removed at the end; the command's exit status is
# the script's.
#
# Usage: scripts/con-postgresql.sh [--duradero] COMANDO [ARGUMENTOS...]
#   --duradero  keep the server's disk syncs (for benchmarks); by default they are off, since
#               the data is thrown away.
set -euo pipefail

duradero=0
if [ "${1:-}" = "--duradero" ]; then
    duradero=1
    shift
fi
if [ $# -eq 0 ]; then
    echo "Uso: $0 [--duradero] COMANDO [ARGUMENTOS...]" >&2
    exit 2
fi

fallar() {
    echo "" >&2
    echo "*** No se pudo preparar el servidor PostgreSQL de pruebas: $* ***" >&2
    echo "*** Las pruebas necesitan los dos motores; no se ejecuta nada. ***" >&2
    exit 2
}

# Debian keeps the server programs off PATH, one folder per major version; 15 first.
bin=""
for v in 15 $(ls /usr/lib/postgresql 2>/dev/null | sort -rn); do
    if [ -x "/usr/lib/postgresql/$v/bin/initdb" ]; then
        bin="/usr/lib/postgresql/$v/bin"
        break
    fi
done
[ -n "$bin" ] || fallar "no está instalado (falta initdb en /usr/lib/postgresql/*/bin; ejecute scripts/instalar-dependencias.sh)."

# initdb and postgres refuse to run as root: the package's system user runs them then.
if [ "$(id -u)" -eq 0 ]; then
    dueno=postgres
    id -u "$dueno" >/dev/null 2>&1 || fallar "no existe el usuario del sistema «postgres»."
    como() { runuser -u "$dueno" -- "$@"; }
else
    dueno="$(id -un)"
    como() { "$@"; }
fi

raiz="$(mktemp -d "${TMPDIR:-/tmp}/telpa-pg.XXXXXX")"
datos="$raiz/datos"
socket="$raiz/socket"
registro="$raiz/servidor.log"
servidor_activo=0

limpiar() {
    local estado=$?
    if [ "$servidor_activo" -eq 1 ]; then
        (cd / && como "$bin/pg_ctl" -D "$datos" -m immediate -w stop >/dev/null 2>&1) || true
    fi
    rm -rf "$raiz"
    exit "$estado"
}
hijo=""
interrumpir() {
    [ -n "$hijo" ] && kill -TERM "$hijo" 2>/dev/null
    exit "$1"
}
trap limpiar EXIT
trap 'interrumpir 130' INT
trap 'interrumpir 143' TERM

mkdir -p "$datos" "$socket"
chmod 700 "$raiz" "$datos" "$socket"
if [ "$(id -u)" -eq 0 ]; then
    chown "$dueno" "$raiz" "$datos" "$socket"
fi

# Work from a folder the server's user can enter (root's home is closed to it).
llamador="$PWD"
cd /

como "$bin/initdb" -D "$datos" -U "$dueno" --auth-local=peer --auth-host=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$raiz/initdb.log" 2>&1 ||
    { cat "$raiz/initdb.log" >&2; fallar "initdb falló."; }

puerto_libre() {
    perl -MIO::Socket::INET -e \
        'my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Proto => "tcp", Listen => 1) or die "$!\n"; print $s->sockport, "\n";'
}

# The port is free when asked but could be taken before the server binds it: try a few.
puerto=""
for intento in 1 2 3 4 5; do
    p="$(puerto_libre)" || fallar "el sistema no dio un puerto libre."
    {
        echo "listen_addresses = '127.0.0.1'"
        echo "port = $p"
        echo "unix_socket_directories = '$socket'"
        echo "max_connections = 200"
        if [ "$duradero" -eq 0 ]; then
            echo "fsync = off"
            echo "synchronous_commit = off"
            echo "full_page_writes = off"
        fi
    } >"$datos/postgresql.auto.conf"
    if como "$bin/pg_ctl" -D "$datos" -l "$registro" -w -t 30 start >/dev/null 2>&1; then
        puerto="$p"
        servidor_activo=1
        break
    fi
    echo "Intento $intento: el servidor no arrancó en el puerto $p." >&2
done
if [ -z "$puerto" ]; then
    [ -f "$registro" ] && tail -n 20 "$registro" >&2
    fallar "el servidor no arrancó (registro arriba)."
fi

clave="$(od -An -tx1 -N24 /dev/urandom | tr -d ' \n')"
usuario=telpa
base=telpa_pruebas
# The password goes through standard input, never a command line that others could list.
como "$bin/psql" -X -q -h "$socket" -p "$puerto" -U "$dueno" -d postgres -v ON_ERROR_STOP=1 \
    >/dev/null 2>"$raiz/psql.log" <<SQL || { cat "$raiz/psql.log" >&2; fallar "no se pudo crear el usuario o la base de pruebas."; }
CREATE ROLE $usuario LOGIN CREATEDB PASSWORD '$clave';
CREATE DATABASE $base OWNER $usuario;
SQL

# The password file belongs to whoever runs the command; a folder of its own keeps it private.
mkdir "$raiz/cliente"
chmod 700 "$raiz/cliente"
(umask 077 && printf '127.0.0.1:%s:*:%s:%s\n' "$puerto" "$usuario" "$clave" >"$raiz/cliente/pgpass")
if [ "$(id -u)" -eq 0 ]; then
    chown root "$raiz/cliente" "$raiz/cliente/pgpass"
fi

export PGPASSFILE="$raiz/cliente/pgpass"
export TELPA_PRUEBAS_POSTGRESQL="postgresql://$usuario@127.0.0.1:$puerto/$base"
echo "Servidor PostgreSQL de pruebas ($("$bin/postgres" --version | awk '{print $3}')): $TELPA_PRUEBAS_POSTGRESQL"

cd "$llamador"
# In the background, so that a signal reaches the trap at once and not when the command ends.
set +e
"$@" &
hijo=$!
wait "$hijo"
estado=$?
hijo=""
set -e
exit "$estado"
