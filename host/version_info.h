/*
 * The program's version information, one definition for every host. The Windows resource script
 * and the Linux host both take it from here; the company and product names decide the folder in
 * which the application keeps its preferences, so changing them moves every stored record.
 */
#ifndef MORV_VERSION_INFO_H_
#define MORV_VERSION_INFO_H_

#define MORV_COMPANY_NAME "Orsel Partners"
#define MORV_PRODUCT_NAME "Morvane"
#define MORV_FILE_DESCRIPTION "Morvane"
#define MORV_INTERNAL_NAME "Morvane"
#define MORV_ORIGINAL_FILENAME "Morvane.exe"
#define MORV_VERSION_STRING "1.0.0"
#define MORV_VERSION_MAJOR 1
#define MORV_VERSION_MINOR 0
#define MORV_VERSION_PATCH 0
#define MORV_VERSION_BUILD 0

#endif /* MORV_VERSION_INFO_H_ */
