#include "app/Module1.h"

namespace Module1 {

QSqlDatabase conexion() {
    return QSqlDatabase::database(kNombreConexion, false);
}

} // namespace Module1
