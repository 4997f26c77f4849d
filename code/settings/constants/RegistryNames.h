// Names of the settings registry tree: root key, context subkeys, every value and the root-key
// switches. Kinds, keys and read locations are the value store's.
#pragma once

#include <array>
#include <string_view>

// A context's key is this path followed by one entry of contextSubkeys, so the path must not end
// in a backslash. A SettingsType number is not an index into that array: SettingsTypeShell is 4
// while "\\Shell" sits at index 3, and type 3 shares the Outlook values, so it needs "\\Outlook"
// at index 1.
inline constexpr std::u16string_view registryRootPath = u"Software\\Alderwyn\\Trimora\\9.0";
// Appended to the root path; each brings its own backslash.
inline constexpr std::array<std::u16string_view, 4> contextSubkeys{u"\\Desktop", u"\\Outlook", u"\\Notes", u"\\Shell"};
// The main window's placement between starts, appended to the root path; its bytes are the
// window toolkit's own.
inline constexpr std::u16string_view regSectionPlacement = u"\\Placement";
// Lives under the placement subkey and is not in registryValueNames, so a loop over that array
// does not reach it.
inline constexpr std::u16string_view regValueWindowPlacement = u"Window";

// The names from here to the JPEG metadata one are the texts under which settings are stored.
// Changing a text makes values already saved under the old one unreachable, while renaming the
// constant alone does no harm.
inline constexpr std::u16string_view regValueBatchDirectory = u"Batch directory";
// Holds an AttachmentOptimizationPolicy number, so it is not a plain on/off switch: 2 means off,
// and 3 counts as on just as 1 does.
inline constexpr std::u16string_view regValueAttachmentOptimization = u"Attachment optimization";
inline constexpr std::u16string_view regValueEnableLogging = u"Enable logging";
inline constexpr std::u16string_view regValueModifierAfter = u"Modifier after";
inline constexpr std::u16string_view regValueModifierAfterBackup = u"Modifier after (backup)";
// This text is also the beginning of the three other modifier names, so a lookup must compare
// whole names, not prefixes.
inline constexpr std::u16string_view regValueModifier = u"Modifier";
inline constexpr std::u16string_view regValueModifierBackup = u"Modifier (backup)";
inline constexpr std::u16string_view regValueOriginalDatetime = u"Original datetime";
// Has a say when "Attachment optimization" is 0; the other policy numbers override it.
inline constexpr std::u16string_view regValueOptimizationStatus = u"Optimization status";
// One switch for each FileKind except FileKindNone, eight in all. Their order differs from the
// enum's: PNG comes fifth here but is kind 8, and Zip comes last but is kind 5, so a kind number
// cannot serve as an offset into this run of names.
inline constexpr std::u16string_view regValueOptimizePowerPoint = u"Optimize PowerPoint";
inline constexpr std::u16string_view regValueOptimizeWord = u"Optimize Word";
inline constexpr std::u16string_view regValueOptimizeExcel = u"Optimize Excel";
inline constexpr std::u16string_view regValueOptimizeJPEG = u"Optimize JPEG";
inline constexpr std::u16string_view regValueOptimizePNG = u"Optimize PNG";
inline constexpr std::u16string_view regValueOptimizePDF = u"Optimize PDF";
inline constexpr std::u16string_view regValueOptimizeTIFF = u"Optimize TIFF";
inline constexpr std::u16string_view regValueOptimizeZip = u"Optimize Zip";
inline constexpr std::u16string_view regValueOptimizeMinimumSize = u"Optimize minimum size";
inline constexpr std::u16string_view regValueReoptimizeOptimizedFiles = u"Reoptimize optimized files";
inline constexpr std::u16string_view regValueSingleFolder = u"Single folder";
inline constexpr std::u16string_view regValueOutputFinalizationMode = u"Output finalization mode";
inline constexpr std::u16string_view regValueAskFlattenEO = u"Ask flatten EO";
inline constexpr std::u16string_view regValueAskZipAttachments = u"Ask zip attachments";
inline constexpr std::u16string_view regValueEnableZip = u"Enable zip";
inline constexpr std::u16string_view regValueUseCustomZipFileExt = u"Use custom zip file ext";
inline constexpr std::u16string_view regValueMinEmailSize = u"Min email size";
inline constexpr std::u16string_view regValueMinZippedEmailSize = u"Min zipped email size";
inline constexpr std::u16string_view regValueMinZippedEmailReduction = u"Min zipped email reduction";
inline constexpr std::u16string_view regValueCustomZipFileExt = u"Custom zip file ext";
inline constexpr std::u16string_view regValueDisableEnhancedOutlookIntegration = u"Disable enhanced Outlook integration";
inline constexpr std::u16string_view regValueSettingsProfile = u"Settings profile";
inline constexpr std::u16string_view regValueKeepOriginalFilenames = u"Keep original filenames";
inline constexpr std::u16string_view regValueFolderMRUList = u"Folder MRU list";
inline constexpr std::u16string_view regValueSuppressReplaceWarning = u"Suppress replace warning";
inline constexpr std::u16string_view regValueSuppressProfilePrompt = u"Suppress profile prompt";
// The bracketed endings keep apart settings that otherwise share a name. Not every setting has all
// three: this one exists for Office and PDF, quantization for Office alone, while JPEG quality,
// resizing and the screen sizes have JPEG, Office and PDF forms.
inline constexpr std::u16string_view regValueEnableJPEGOffice = u"Enable JPEG (Office)";
inline constexpr std::u16string_view regValueEnableJPEGPDF = u"Enable JPEG (PDF)";
inline constexpr std::u16string_view regValueEnableQuantizationOffice = u"Enable quantization (Office)";
inline constexpr std::u16string_view regValueJPEGQualityJPEG = u"JPEG quality (JPEG)";
inline constexpr std::u16string_view regValueJPEGQualityOffice = u"JPEG quality (Office)";
inline constexpr std::u16string_view regValueJPEGQualityPDF = u"JPEG quality (PDF)";
// Has no bracketed ending, so a context holds a single cropping value.
inline constexpr std::u16string_view regValueEnableCropping = u"Enable cropping";
inline constexpr std::u16string_view regValueEnableResizingJPEG = u"Enable resizing (JPEG)";
inline constexpr std::u16string_view regValueEnableResizingOffice = u"Enable resizing (Office)";
inline constexpr std::u16string_view regValueEnableResizingPDF = u"Enable resizing (PDF)";
// Width and height are separate values, so a screen size takes two reads, and either half may be
// absent from the registry without the other.
inline constexpr std::u16string_view regValueScreenWidthJPEG = u"Screen width (JPEG)";
inline constexpr std::u16string_view regValueScreenWidthOffice = u"Screen width (Office)";
inline constexpr std::u16string_view regValueScreenWidthPDF = u"Screen width (PDF)";
inline constexpr std::u16string_view regValueScreenHeightJPEG = u"Screen height (JPEG)";
inline constexpr std::u16string_view regValueScreenHeightOffice = u"Screen height (Office)";
inline constexpr std::u16string_view regValueScreenHeightPDF = u"Screen height (PDF)";
inline constexpr std::u16string_view regValueDeletePieceInfoMode = u"Delete PieceInfo mode";
// Capitals differ from the neighbouring names. The Windows registry ignores case in value names,
// but comparing these string views does not, so the spelling must be kept exactly.
inline constexpr std::u16string_view regValueSubsetEmbeddedFonts = u"Subset Embedded Fonts";
inline constexpr std::u16string_view regValueFlattenMode = u"Flatten mode";
// The ending is "(JPEGs)", not the "(JPEG)" used above, so this name cannot be built from the
// shared ending.
inline constexpr std::u16string_view regValuePreserveJPEGMetadataJPEGs = u"Preserve JPEG metadata (JPEGs)";

// Lists the 55 value names above in the order they are declared. A new name must be added here and
// the size raised with it: too many entries fail to compile, but a size that is too large compiles
// and leaves empty names at the end.
inline constexpr std::array<std::u16string_view, 55> registryValueNames{
    regValueBatchDirectory,
    regValueAttachmentOptimization,
    regValueEnableLogging,
    regValueModifierAfter,
    regValueModifierAfterBackup,
    regValueModifier,
    regValueModifierBackup,
    regValueOriginalDatetime,
    regValueOptimizationStatus,
    regValueOptimizePowerPoint,
    regValueOptimizeWord,
    regValueOptimizeExcel,
    regValueOptimizeJPEG,
    regValueOptimizePNG,
    regValueOptimizePDF,
    regValueOptimizeTIFF,
    regValueOptimizeZip,
    regValueOptimizeMinimumSize,
    regValueReoptimizeOptimizedFiles,
    regValueSingleFolder,
    regValueOutputFinalizationMode,
    regValueAskFlattenEO,
    regValueAskZipAttachments,
    regValueEnableZip,
    regValueUseCustomZipFileExt,
    regValueMinEmailSize,
    regValueMinZippedEmailSize,
    regValueMinZippedEmailReduction,
    regValueCustomZipFileExt,
    regValueDisableEnhancedOutlookIntegration,
    regValueSettingsProfile,
    regValueKeepOriginalFilenames,
    regValueFolderMRUList,
    regValueSuppressReplaceWarning,
    regValueSuppressProfilePrompt,
    regValueEnableJPEGOffice,
    regValueEnableJPEGPDF,
    regValueEnableQuantizationOffice,
    regValueJPEGQualityJPEG,
    regValueJPEGQualityOffice,
    regValueJPEGQualityPDF,
    regValueEnableCropping,
    regValueEnableResizingJPEG,
    regValueEnableResizingOffice,
    regValueEnableResizingPDF,
    regValueScreenWidthJPEG,
    regValueScreenWidthOffice,
    regValueScreenWidthPDF,
    regValueScreenHeightJPEG,
    regValueScreenHeightOffice,
    regValueScreenHeightPDF,
    regValueDeletePieceInfoMode,
    regValueSubsetEmbeddedFonts,
    regValueFlattenMode,
    regValuePreserveJPEGMetadataJPEGs,
};

// Switches of the root key (not of a context).
inline constexpr std::u16string_view regFlagSkipNewVersionTest = u"Skip NewVersion Test";
// Read from registryRootPath itself, so one value serves all contexts. Like the other root switch,
// it is not in registryValueNames.
inline constexpr std::u16string_view regFlagDisableWarningWhenAddingSubfolders = u"Disable Warning When Adding Subfolders";

// Values that exist only in the previous major version's desktop key.
inline constexpr std::u16string_view regValueV8SingleFolderBackup = u"Single folder (Backup)";
// A different name from today's "Batch directory", not just another spelling, so neither name
// finds the other's value. Both old names stay out of registryValueNames.
inline constexpr std::u16string_view regValueV8BackupDirectory = u"Backup Directory";
