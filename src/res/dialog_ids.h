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

/* GETPASSWORD1 */
#define IDC_PASSWORD_EDIT 101
#define IDC_PASSWORD_NAME 102

/* ASKNEXTVOL */
#define IDC_VOLUME_NAME 101
#define IDC_VOLUME_BROWSE 102

/* REPLACEFILEDLG */
#define IDC_REPLACE_NAME 101
#define IDC_REPLACE_OLD_ICON 102
#define IDC_REPLACE_NEW_ICON 103
#define IDC_REPLACE_OLD_SIZE 104
#define IDC_REPLACE_NEW_SIZE 105
#define IDC_REPLACE_OLD_DATE 106
#define IDC_REPLACE_NEW_DATE 107
#define IDC_REPLACE_YES 108
#define IDC_REPLACE_NO 109
#define IDC_REPLACE_RENAME 110
#define IDC_REPLACE_YES_ALL 111
#define IDC_REPLACE_NO_ALL 112
#define IDC_REPLACE_CANCEL 113

/* RENAMEDLG */
#define IDC_RENAME_OLD 101
#define IDC_RENAME_NEW 102

#define IDI_MODULE_ICON 100
#define IDB_MODULE_BITMAP 101

#endif
