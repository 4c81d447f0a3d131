#!/usr/bin/env python3
"""A relay that puts a network's latency between the program and a PostgreSQL server.

It listens on 127.0.0.1 and forwards every connection to the server, holding each piece of
data for half the chosen round trip in each direction, so that

    telpavidu --base-datos postgresql://usuario@127.0.0.1:PUERTO_DEL_RELEVO/base ...

sees the round trip of a real network (2.5 ms by default, a building's network) while the
server runs on the same machine. Data keeps its order and is not throttled: only the delay is
added (the relay's own passage adds a few tenths of a millisecond more; --medir shows what a
client sees). Both ends are loopback addresses only; the relay reaches nothing else.

Usage:
    tools/relevo_latencia.py --destino 127.0.0.1:5432 [--puerto 0] [--ida-vuelta-ms 2.5] [--contar]
    tools/relevo_latencia.py --medir [--ida-vuelta-ms 2.5]   (the round trip seen through it)

With --puerto 0 (the default) the system picks a free port; the line
"relevo 127.0.0.1:PUERTO -> 127.0.0.1:5432 ..." on standard output names it. It runs until
it is interrupted (Ctrl+C or SIGTERM). With --contar, each connection that closes is summed up
on standard error: how many statements the program sent, by their first word.
"""
import argparse
import asyncio
import concurrent.futures
import ipaddress
import signal
import socket
import sys
import time

TROZO = 64 * 1024

# The event loop wakes in whole milliseconds, which would near double a 1.25 ms delay: the last
# wait of each delivery sleeps in a thread, to a tenth of a millisecond.
ESPERAS = concurrent.futures.ThreadPoolExecutor(max_workers=64)


def es_local(servidor: str) -> bool:
    if servidor == "localhost":
        return True
    try:
        return ipaddress.ip_address(servidor).is_loopback
    except ValueError:
        return False


class Contador:
    """Counts the statements a client sends, by their first word (PREPARE, EXECUTE, ...).

    The program's driver sends every statement as a simple query ('Q' message of the protocol);
    a connection that switches to encryption is not counted."""

    def __init__(self):
        self.pendiente = b""
        self.inicio = True  # untyped messages (start-up, SSL request) come first
        self.cifrada = False
        self.cuentas = {}

    def leer(self, datos: bytes):
        if self.cifrada:
            return
        self.pendiente += datos
        while True:
            if self.inicio:
                if len(self.pendiente) < 8:
                    return
                largo = int.from_bytes(self.pendiente[0:4], "big")
                codigo = int.from_bytes(self.pendiente[4:8], "big")
                if len(self.pendiente) < largo:
                    return
                self.pendiente = self.pendiente[largo:]
                # SSL and GSS requests are followed by another untyped message.
                self.inicio = codigo in (80877103, 80877104)
                continue
            if len(self.pendiente) < 5:
                return
            tipo = self.pendiente[0:1]
            largo = int.from_bytes(self.pendiente[1:5], "big")
            if len(self.pendiente) < 1 + largo:
                return
            cuerpo = self.pendiente[5:1 + largo]
            self.pendiente = self.pendiente[1 + largo:]
            if tipo == b"Q":
                palabras = cuerpo.split(None, 1)
                clave = palabras[0].decode("utf-8", "replace").upper() if palabras else "?"
                self.cuentas[clave] = self.cuentas.get(clave, 0) + 1

    def resumen(self) -> str:
        total = sum(self.cuentas.values())
        partes = ", ".join(f"{k} {v}" for k, v in sorted(self.cuentas.items(),
                                                         key=lambda kv: -kv[1]))
        return f"{total} sentencias ({partes})" if total else "0 sentencias"


async def llevar(lector: asyncio.StreamReader, escritor: asyncio.StreamWriter, demora: float,
                 contador: Contador = None):
    """Copies one direction, each piece delivered `demora` seconds after it arrived."""
    cola: asyncio.Queue = asyncio.Queue()

    async def entregar():
        while True:
            momento, datos = await cola.get()
            if datos is None:
                break
            espera = momento - time.monotonic()
            if espera > 0:
                await asyncio.get_running_loop().run_in_executor(ESPERAS, time.sleep, espera)
            escritor.write(datos)
            await escritor.drain()
        if escritor.can_write_eof():
            escritor.write_eof()

    entrega = asyncio.ensure_future(entregar())
    try:
        while True:
            datos = await lector.read(TROZO)
            if contador is not None and datos:
                contador.leer(datos)
            cola.put_nowait((time.monotonic() + demora, datos or None))
            if not datos:
                break
        await entrega
    except (ConnectionError, asyncio.CancelledError):
        entrega.cancel()
        raise


async def atender(cliente_r, cliente_w, destino, demora, contar=False):
    try:
        servidor_r, servidor_w = await asyncio.open_connection(*destino)
    except OSError as e:
        print(f"no se pudo llegar al servidor {destino[0]}:{destino[1]}: {e}", file=sys.stderr)
        cliente_w.close()
        return
    for w in (cliente_w, servidor_w):
        s = w.get_extra_info("socket")
        if s is not None:
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    contador = Contador() if contar else None
    tareas = [
        asyncio.ensure_future(llevar(cliente_r, servidor_w, demora, contador)),
        asyncio.ensure_future(llevar(servidor_r, cliente_w, demora)),
    ]
    try:
        await asyncio.gather(*tareas)
    except (ConnectionError, OSError, asyncio.CancelledError):
        pass
    finally:
        for t in tareas:
            t.cancel()
        for w in (cliente_w, servidor_w):
            w.close()
        if contador is not None:
            print(f"conexión cerrada: {contador.resumen()}", file=sys.stderr, flush=True)


async def medir(ida_vuelta_ms: float, veces: int = 300):
    """The round trip a client sees through the relay, against an echo on loopback."""

    async def eco(r, w):
        try:
            while datos := await r.read(TROZO):
                w.write(datos)
                await w.drain()
        except (ConnectionError, asyncio.CancelledError):
            pass
        w.close()

    servidor_eco = await asyncio.start_server(eco, "127.0.0.1", 0)
    puerto_eco = servidor_eco.sockets[0].getsockname()[1]
    relevo = await asyncio.start_server(
        lambda r, w: atender(r, w, ("127.0.0.1", puerto_eco), ida_vuelta_ms / 2000.0),
        "127.0.0.1", 0)
    puerto = relevo.sockets[0].getsockname()[1]
    r, w = await asyncio.open_connection("127.0.0.1", puerto)
    w.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    tiempos = []
    for _ in range(veces):
        t = time.perf_counter()
        w.write(b"x")
        await w.drain()
        await r.readexactly(1)
        tiempos.append((time.perf_counter() - t) * 1000)
    w.close()
    relevo.close()
    servidor_eco.close()
    tiempos.sort()
    print(f"ida y vuelta a través del relevo ({ida_vuelta_ms:g} ms añadidos): mediana "
          f"{tiempos[veces // 2]:.2f} ms, percentil 90 {tiempos[veces * 9 // 10]:.2f} ms")


async def principal(args):
    if args.medir:
        await medir(args.ida_vuelta_ms)
        return
    if not args.destino:
        sys.exit("falta --destino SERVIDOR:PUERTO")
    anfitrion, _, puerto = args.destino.rpartition(":")
    if not anfitrion or not puerto.isdigit():
        sys.exit("--destino debe ser SERVIDOR:PUERTO, por ejemplo 127.0.0.1:5432")
    if not es_local(anfitrion):
        sys.exit(f"el destino {anfitrion} no es una dirección local (127.0.0.1, ::1, localhost)")
    destino = (anfitrion, int(puerto))
    demora = args.ida_vuelta_ms / 2000.0
    servidor = await asyncio.start_server(
        lambda r, w: atender(r, w, destino, demora, args.contar), "127.0.0.1", args.puerto)
    propio = servidor.sockets[0].getsockname()[1]
    print(f"relevo 127.0.0.1:{propio} -> {anfitrion}:{puerto}, ida y vuelta "
          f"{args.ida_vuelta_ms:g} ms", flush=True)
    fin = asyncio.Event()
    bucle = asyncio.get_running_loop()
    for s in (signal.SIGINT, signal.SIGTERM):
        bucle.add_signal_handler(s, fin.set)
    async with servidor:
        await fin.wait()


def main():
    p = argparse.ArgumentParser(description="Relevo con latencia hacia un servidor PostgreSQL "
                                            "local.")
    p.add_argument("--destino", help="SERVIDOR:PUERTO local del servidor")
    p.add_argument("--puerto", type=int, default=0, help="puerto de escucha (0: uno libre)")
    p.add_argument("--ida-vuelta-ms", type=float, default=2.5,
                   help="demora de ida y vuelta añadida, en milisegundos")
    p.add_argument("--contar", action="store_true",
                   help="al cerrarse cada conexión, escribe cuántas sentencias envió el programa")
    p.add_argument("--medir", action="store_true",
                   help="mide la ida y vuelta que se ve a través del relevo y termina")
    args = p.parse_args()
    if args.ida_vuelta_ms < 0:
        sys.exit("--ida-vuelta-ms no puede ser negativo")
    asyncio.run(principal(args))


if __name__ == "__main__":
    main()
