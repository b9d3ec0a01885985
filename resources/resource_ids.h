/* Resource and control ids shared by the module's code and its resource script.
   Plain defines, because the resource compiler reads this file too. */
#pragma once

#define IDI_MODULE_ICON 100
#define IDB_BANNER 101

/* STARTDLG */
#define IDC_DESTINATION 101
#define IDC_BROWSE 102
#define IDC_TEXT_AREA 103
#define IDC_PROGRESS 104
#define IDC_START_BANNER 105

/* LICENSEDLG */
#define IDC_LICENSE_TEXT 101
#define IDC_LICENSE_BANNER 102

/* GETPASSWORD1 */
#define IDC_PASSWORD_EDIT 101
#define IDC_PASSWORD_NAME 102
