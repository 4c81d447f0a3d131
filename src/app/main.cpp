/*
 * Entry point: hands the raw arguments to app::ejecutar and returns its status.
 */
#include "app/gui/Aplicacion.h"

int main(int argc, char** argv) {
    return app::ejecutar(argc, argv);
}
