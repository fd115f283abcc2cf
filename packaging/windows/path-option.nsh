; sensorctl's folder on PATH: the page "Install Options" offers it; a
; silent setup (/S) takes /PATH=all (every user's PATH), /PATH=user (this
; user's) or /PATH=none. Without a choice, an update keeps that of the
; installation before it (the page shows it too). sensorctl.exe setup-path
; puts the folder on the PATH chosen and takes it off the other, reading and
; writing each PATH whole (an NSIS string ends at 1024 characters), and the
; uninstaller has it take the folder off both. SETUP_REGISTRY_KEY: the key
; under ...\CurrentVersion\Uninstall where the choice is kept.
; One installation at a time: a setup into another folder than the one
; installed is refused (exit code 2), so that no folder is left on PATH
; without its uninstaller.
!include FileFunc.nsh

Section "-One installation"
  ReadRegStr $R0 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SETUP_REGISTRY_KEY}" "UninstallString"
  StrCmp $R0 "" oneInstallation
  StrCmp $R0 '"$INSTDIR\Uninstall.exe"' oneInstallation
  StrCpy $R1 $R0 "" 1  ; without its quotes
  StrCpy $R1 $R1 -1
  IfFileExists $R1 0 oneInstallation  ; its uninstaller gone: nothing of it is left to keep
  ${GetParent} $R1 $R2
  MessageBox MB_OK|MB_ICONSTOP "Configurator 24L01+ and sensorctl is installed in $R2. Uninstall it there first, or install into that folder." /SD IDOK
  SetErrorLevel 2
  Abort
  oneInstallation:
SectionEnd

; At the end of the installation, the choice read from the page: sensorctl
; places the folder, and the template's own AddToPath is skipped.
Function PlacePathFolder
  StrCpy $R7 "none"
  StrCmp $ADD_TO_PATH_ALL_USERS "1" 0 +2
    StrCpy $R7 "all"
  StrCmp $ADD_TO_PATH_CURRENT_USER "1" 0 +2
    StrCpy $R7 "user"
  nsExec::ExecToLog '"$INSTDIR\bin\sensorctl.exe" setup-path --folder "$INSTDIR\bin" --scope $R7'
  Pop $R8
  StrCmp $R8 "0" placed
    MessageBox MB_OK|MB_ICONEXCLAMATION "$INSTDIR\bin could not be put on PATH as chosen ($R7): sensorctl setup-path ended with $R8." /SD IDOK
    SetErrorLevel 1
  placed:
  StrCpy $DO_NOT_ADD_TO_PATH "1"
FunctionEnd

Function un.TakePathFolderAway
  nsExec::ExecToLog '"$INSTDIR\bin\sensorctl.exe" setup-path --folder "$INSTDIR\bin" --scope none'
  Pop $R8
  StrCmp $R8 "0" +2
    SetErrorLevel 1
FunctionEnd

; $R1: all, user or none, into the page's fields, which the installation reads.
Function WritePathChoice
  StrCpy $R4 "1"
  StrCpy $R5 "0"
  StrCpy $R6 "0"
  StrCmp $R1 "all" 0 +3
    StrCpy $R4 "0"
    StrCpy $R5 "1"
  StrCmp $R1 "user" 0 +3
    StrCpy $R4 "0"
    StrCpy $R6 "1"
  !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" $R4
  !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" $R5
  !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" $R6
FunctionEnd

; $R1: the choice the installation before this one made (none without one).
Function LastPathChoice
  StrCpy $R1 "none"
  ReadRegStr $R2 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SETUP_REGISTRY_KEY}" "AddToPathAllUsers"
  ReadRegStr $R3 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SETUP_REGISTRY_KEY}" "AddToPathCurrentUser"
  StrCmp $R3 "1" 0 +2
    StrCpy $R1 "user"
  StrCmp $R2 "1" 0 +2
    StrCpy $R1 "all"
FunctionEnd

!define MUI_CUSTOMFUNCTION_GUIINIT ShowLastPathChoice
Function ShowLastPathChoice
  Call LastPathChoice
  Call WritePathChoice
FunctionEnd

Section "-PATH as the command line says"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH=" $R1
  IfErrors 0 pathGiven
    IfSilent 0 pathDone  ; shown, the page's choice holds
    Call LastPathChoice
    Goto pathWrite
  pathGiven:
  StrCmp $R1 "all" pathWrite
  StrCmp $R1 "user" pathWrite
  StrCmp $R1 "none" pathWrite
  MessageBox MB_OK|MB_ICONSTOP "/PATH=$R1: give /PATH=all, /PATH=user or /PATH=none" /SD IDOK
  Abort
  pathWrite:
    Call WritePathChoice
  pathDone:
SectionEnd
