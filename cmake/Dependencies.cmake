# Every outside library comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(GTK2 REQUIRED IMPORTED_TARGET gtk+-2.0 gthread-2.0)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(ZLIB REQUIRED)

# xmlrpc-c ships no pkg-config file on Debian 12: name its libraries directly.
find_path(XMLRPC_INCLUDE_DIR xmlrpc-c/base.h REQUIRED)
foreach(lib xmlrpc xmlrpc_util xmlrpc_xmlparse xmlrpc_xmltok xmlrpc_client
            xmlrpc_server xmlrpc_server_abyss xmlrpc_abyss)
  find_library(XMLRPC_LIB_${lib} ${lib} REQUIRED)
endforeach()

add_library(xmlrpc_base INTERFACE)
target_include_directories(xmlrpc_base INTERFACE ${XMLRPC_INCLUDE_DIR})
target_link_libraries(xmlrpc_base INTERFACE ${XMLRPC_LIB_xmlrpc} ${XMLRPC_LIB_xmlrpc_xmlparse}
                      ${XMLRPC_LIB_xmlrpc_xmltok} ${XMLRPC_LIB_xmlrpc_util})

add_library(xmlrpc_client_lib INTERFACE)
target_link_libraries(xmlrpc_client_lib INTERFACE ${XMLRPC_LIB_xmlrpc_client} xmlrpc_base
                      PkgConfig::CURL)

add_library(xmlrpc_server_lib INTERFACE)
target_link_libraries(xmlrpc_server_lib INTERFACE ${XMLRPC_LIB_xmlrpc_server_abyss}
                      ${XMLRPC_LIB_xmlrpc_server} ${XMLRPC_LIB_xmlrpc_abyss} xmlrpc_base
                      Threads::Threads)
