/* Identifiers of the module's dialog controls, shared by the resource
   script and the code (plain defines, so that the resource compiler reads
   them too). */
#ifndef TAV_RES_DIALOG_IDS_H
#define TAV_RES_DIALOG_IDS_H

/* STARTDLG */
#define IDC_START_DESTINATION 101
#define IDC_START_BROWSE 102
#define IDC_START_TEXT 103
#define IDC_START_PROGRESS 104
#define IDC_START_BITMAP 105

/* LICENSEDLG */
#define IDC_LICENSE_TEXT 101
#define IDC_LICENSE_BITMAP 102

/* Both dialogs: Install/Close or Accept, Cancel or Decline. */
#define IDC_BUTTON_OK 1
#define IDC_BUTTON_CANCEL 2

#define IDI_MODULE_ICON 100
#define IDB_MODULE_BITMAP 101

#endif
