; The Windows installer: the 32-bit filter always, and on 64-bit Windows the 64-bit one as
; well, each into LuSeamless\ of its own Program Files folder with its decoder library, lsplay
; and the demo, each registered by the regsvr32 of its own bitness: the filter and the Media
; Foundation scheme handler for luseamless: URLs, in the registry view of that bitness.
; make-installer.sh defines VERSION, FILES (the macros that install and remove each tree's
; files), LICENSE, SIZE_KB and OUTPUT.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include x64.nsh
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\LuSeamless"

Name "LuSeamless ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES32\LuSeamless"
LicenseData "${LICENSE}"
ShowInstDetails show
ShowUninstDetails show

Page license
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "LuSeamless"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "LuSeamless ${VERSION} setup"
VIAddVersionKey "CompanyName" "The LuSeamless developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The LuSeamless developers"

; Runs regsvr32 (with FLAGS, "/s" or "/u /s") on MODULE; stops the installation if it fails.
!macro RunRegsvr32 FLAGS MODULE
  ExecWait '"$SYSDIR\regsvr32.exe" ${FLAGS} "${MODULE}"' $0
  ${If} $0 != 0
    MessageBox MB_ICONSTOP "regsvr32 ${FLAGS} $\"${MODULE}$\" failed with exit code $0." /SD IDOK
    Abort
  ${EndIf}
!macroend

Section
  ; An older (or the same) version is taken away by its own uninstaller first, so that an
  ; upgrade leaves exactly this version's files and one registration of each filter.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1\uninstall.exe"
    DetailPrint "Removing the installed version from $1"
    ExecWait '"$1\uninstall.exe" /S _?=$1'
    Delete "$1\uninstall.exe"
  ${EndIf}

  !insertmacro InstallFiles32 "$INSTDIR"
  ${If} ${RunningX64}
    !insertmacro InstallFiles64 "$PROGRAMFILES64\LuSeamless"
  ${EndIf}

  ; The uninstaller comes before the registrations, so that it can take away what a failed
  ; one leaves behind.
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "LuSeamless"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The LuSeamless developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; A 32-bit process on 64-bit Windows finds the 32-bit regsvr32 in $SYSDIR.
  !insertmacro RunRegsvr32 "/s" "$INSTDIR\LuSeamless.ax"
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    !insertmacro RunRegsvr32 "/s" "$PROGRAMFILES64\LuSeamless\LuSeamless.ax"
    ${EnableX64FSRedirection}
  ${EndIf}
SectionEnd

; Unregisters and removes exactly the files the installer wrote; the folders go only when
; nothing else is left in them, so files of the user's stay.
Section Uninstall
  ${If} ${RunningX64}
    StrCpy $1 "$PROGRAMFILES64\LuSeamless"
    ${If} ${FileExists} "$1\LuSeamless.ax"
      ${DisableX64FSRedirection}
      ExecWait '"$SYSDIR\regsvr32.exe" /u /s "$1\LuSeamless.ax"'
      ${EnableX64FSRedirection}
    ${EndIf}
    !insertmacro RemoveFiles64 "$1"
    RMDir "$1"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\LuSeamless.ax"
    ExecWait '"$SYSDIR\regsvr32.exe" /u /s "$INSTDIR\LuSeamless.ax"'
  ${EndIf}
  !insertmacro RemoveFiles32 "$INSTDIR"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
