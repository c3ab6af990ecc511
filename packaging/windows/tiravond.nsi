; The Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\TIRAVOND, a start menu entry, and an uninstaller registered in
; "Installed apps". The user's own data (%APPDATA%\TIRAVOND, the key in Credential Manager,
; Documents\tiravond_offline) is left in place by the uninstaller.
;
;   makensis /DSTAGE=C:\path\to\stage /DVERSION=0.1.0 packaging\windows\tiravond.nsi
;
; STAGE is the folder `cmake --install` and windeployqt filled (docs/windows.md); the
; installer is written beside this script unless /DOUTFILE=... names another path.

Unicode true
SetCompressor /SOLID lzma

!ifndef STAGE
  !error "Pass /DSTAGE=<folder holding tiravond.exe and its deployed files>"
!endif
!ifndef VERSION
  !error "Pass /DVERSION=<the project version, e.g. 0.1.0>"
!endif
!ifndef OUTFILE
  !define OUTFILE "tiravond-${VERSION}-setup.exe"
!endif

!define APP_NAME "TIRAVOND"
!define APP_EXE "tiravond.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TIRAVOND"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
; Per user: no elevation prompt, nothing written outside the user's profile.
RequestExecutionLevel user
; A folder of its own and no folder page: the uninstaller removes this folder whole, which is
; only safe because nothing else ever lives in it.
InstallDir "$LOCALAPPDATA\Programs\TIRAVOND"

!include "MUI2.nsh"
!define MUI_ICON "tiravond.ico"
!define MUI_UNICON "tiravond.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "TIRAVOND"
  SetShellVarContext current
  ; A new version replaces the old program files whole (a file the new one no longer ships
  ; must not stay behind); the user's data lives elsewhere. Only a folder that holds an
  ; earlier install is cleared, whatever /D= names.
  IfFileExists "$INSTDIR\uninstall.exe" 0 +3
  IfFileExists "$INSTDIR\${APP_EXE}" 0 +2
    RMDir /r "$INSTDIR"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  IfFileExists "$INSTDIR\${APP_EXE}" +2
    Abort "The staged folder holds no ${APP_EXE}."
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  ; Only our own folder: it must hold the program and this uninstaller, or nothing is removed.
  IfFileExists "$INSTDIR\uninstall.exe" 0 +3
  IfFileExists "$INSTDIR\${APP_EXE}" 0 +2
    RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
