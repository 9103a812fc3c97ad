#!/usr/bin/env python3
"""Writes resources/files/HV97CMD.INI, the command INI file shipped beside the
program: a one-word name for every command id the program's own tables know
(the document's command map, the dispatch cases, the menus, the command
groups of the toolboxes, the command ids header and the string table's
command names), one for every parameter 41000-41116, both ways, and the
macro names (the same words, so that a recorded file reads back by them).

Names come from the string table's command names where it has one (its last
line, as words joined without blanks and punctuation); the table below names
the rest and overrides names that would be taken twice or read badly. The
script fails when a known id has no name or a name is taken twice.

Run from the repository's top folder:  python3 scripts/gen_commandini.py
"""
import glob
import re
import sys

OUT = "resources/files/HV97CMD.INI"

# Names of the ids the string table does not name, and overrides.
COMMAND_NAMES = {
    2901: "LayerCombo", 2935: "AnimationDarkBox", 3103: "InfoBox3103", 3104: "InfoBox3104",
    3127: "ChangeTextContent", 3129: "ChangeAttributes", 3141: "InfoFont", 3156: "SmoothingSwitch",
    3160: "InfoBox3160", 3173: "ReverseTextDirection", 3175: "ChangeLineStyle", 3182: "InfoPattern",
    3653: "CloseInfoBox", 3853: "MaterialCombo", 4141: "ChangeMaterial",
    4184: "AnimationFirst", 4185: "AnimationBack", 4187: "AnimationPlay", 4189: "AnimationForward",
    4191: "AnimationLast", 4315: "AnimationRunIndicator",
    10004: "Copy", 10005: "Cut", 10006: "Paste", 10007: "Undo", 10008: "Redo",
    10009: "SetViewParameters", 10011: "Layer", 10014: "Shade", 10015: "ShadeWindow",
    10016: "SurfaceSmoothing", 10021: "HiddenLineRemoval", 10023: "CustomColor", 10027: "Command10027",
    10029: "Box", 10031: "CloseMaterialList", 10037: "ImportOldDrawing", 10042: "DrawingInfo",
    10043: "Merge", 10070: "Cancel", 10073: "Enter", 10105: "PaletteSwitch",
    10115: "ColorApplyToSelection", 10122: "OneShotFlag", 10124: "RunCommandFile", 10125: "StopMacro",
    10128: "PointXYZ", 10129: "PointRelative", 10130: "PointPolar", 10132: "SelectionMode2D",
    10157: "SelectPick", 10158: "SelectBox", 10159: "CommandEntry", 10162: "Calculator",
    10168: "SelectionDuplicateHandles", 10170: "SelectionMoveHandles",
    10172: "RotateAboutX", 10173: "RotateAboutY", 10174: "RotateAboutZ", 10175: "RotateAbout2Points",
    10176: "RotateAboutLine", 10177: "RotateOnPlane",
    10185: "MergeAtHandles", 10186: "SaveSelection", 10187: "StopMacroProgram", 10198: "StopCommandFile",
    10206: "CycleFocus", 10208: "SaveImageFile", 10209: "LoadImageFile", 10213: "GridSettings",
    10214: "RegenerateAll", 10216: "HiddenLineRemovalHeld", 10217: "ShadingHeld",
    10225: "SmoothSelection", 10226: "UnsmoothSelection",
    10295: "HiddenLineWindow", 10296: "ShadingWindow", 10297: "ShadingWindow2",
    10300: "Options", 10301: "SetView", 10306: "SliceSelected", 10321: "ScrollBars",
    10329: "ZoomResetSize", 10330: "SaveLayer", 10341: "CopyToLocation", 10342: "MoveToLocation",
    10348: "MacroToolbox", 10361: "MacroFinished", 10362: "MacroRecord", 10363: "StopRecording",
    10365: "ContinueRecording", 10366: "PauseRecording", 10367: "RecordingHelp", 10368: "RecordOptions",
    10369: "MacroTaken", 10370: "MacroPoints", 10373: "SetBeginningPoint", 10382: "ResizeSelection",
    10387: "Close", 10388: "MovePoints", 10389: "ComboEnter", 10390: "ComboDelete", 10391: "ComboEscape",
    10402: "Repeat", 10403: "RepeatMacro", 10405: "LoadToolboxFile", 10406: "ShowNamedToolbox",
    10408: "ClearDrawingHandles", 10409: "AttributeDisplay", 10412: "InsertDrawing",
    10414: "ObjectsAsBitmap", 10416: "PrintPreview", 10417: "SelectMatching", 10418: "SelectMatching2",
    10427: "AutomationPointRequest", 10428: "AutomationPoints", 10429: "RunExecutable",
    10445: "DimensionAuto", 10450: "SameArrow", 10451: "SameExtensionLine", 10452: "SameTextFormat",
    10453: "SameTextStyle", 10454: "SameTolerance", 10455: "SameDimension",
    10458: "SameAsMember", 10464: "ApplyLineStyle", 10465: "SameAsPick", 10466: "FillSwitch",
    10467: "LineStyleBox", 10471: "LoadSymbol", 10475: "SameAsEntity", 10489: "TextOutline",
    10490: "SameTextStyleAs", 10491: "SameTextStyleAs2",
    10498: "NewMaterial", 10499: "Material", 10500: "ApplyMaterialToSelection",
    10501: "AddPoint", 10502: "ExtendLine", 10503: "CutLine", 10504: "RemovePoint",
    10521: "Command10521", 10527: "Command10527", 10528: "Command10528", 10529: "Command10529",
    10531: "DigitizerMenuCreate", 10543: "ImportDrawing", 10544: "ImportDWG",
    10550: "SnapIntersection", 10551: "SnapTwoLines", 10552: "SnapNearest", 10553: "SnapOnEntity",
    10554: "SnapPlane", 10555: "SnapLinePlane", 10556: "SnapMidpoint", 10557: "SnapCenter",
    10609: "ConstrainVertical", 10610: "ConstrainHorizontal", 10611: "Constrain30",
    10612: "Constrain45", 10613: "Constrain60", 10614: "Constrain120", 10615: "Constrain135",
    10616: "Constrain150", 10617: "ConstrainPreviousAngle", 10623: "FixedDistance",
    10625: "ConstraintPopup", 10626: "ConstrainSegmentAngle", 10627: "ConstrainOffsetAngle",
    10638: "ScanImage", 10639: "SelectScannerSource", 10640: "SaveAnimationTemplate",
    10646: "DeleteNamedToolbox", 10651: "AutoTraceBitmap", 10657: "WalkThrough",
    10660: "TextureMapping", 10665: "LineStyleButton", 10666: "ArrowStyleButton",
    10667: "TextOptionsButton", 10668: "DimensionStyleButton", 10669: "HatchStyleButton",
    10670: "PointMarkStyleButton", 10672: "MaterialButton", 10675: "Expand",
    10688: "ObjectEdit", 10689: "ObjectEditAtOnce", 10705: "ExportToApplication",
    10706: "ImportFromApplication", 10707: "AutoTracePick", 10708: "AutoTracePick2",
    10711: "InsertSymbolFile", 10712: "ScrollUp", 10713: "ScrollDown", 10714: "ScrollRight",
    10715: "ScrollLeft", 10716: "RefreshSymbols", 10717: "ZUderCalculator", 10719: "Help",
    10720: "TipOfTheDay", 10721: "TextureMappingHelp", 10725: "HelpTopic10725",
    12500: "ApplyFill", 12501: "ApplyWidth", 12502: "ApplyLineType", 12503: "ApplyColor",
    12504: "ApplyMaterial", 12505: "ApplyArrowSize", 12506: "ApplyTextSettings", 12507: "ApplyLayer",
    12508: "ShadingSwitches", 12509: "DimensionStyleSettings", 12510: "ShadeSection",
    25000: "RunAssignedExecutable", 25500: "RunAssignedCommandFile", 26000: "LoadAssignedSymbol",
    57600: "FileNew", 57601: "FileOpen", 57602: "FileClose", 57603: "FileSave", 57604: "FileSaveAs",
    57606: "PrintSetup", 57607: "FilePrint", 57609: "FilePrintPreview", 57610: "FileUpdate",
    57634: "EditCopy", 57635: "EditCut", 57637: "EditPaste", 57643: "EditUndo", 57644: "EditRedo",
    57648: "WindowNew", 57649: "ArrangeIcons", 57650: "Cascade", 57651: "TileHorizontal",
    57652: "TileVertical", 57664: "About", 57665: "Exit", 57666: "HelpIndex", 57668: "HelpOnHelp",
    57669: "ContextHelp", 57670: "HelpContents", 57671: "HelpFinder",
    59392: "ToolBar", 59393: "StatusBar",
    10021: "HideLines", 10142: "Cursor", 10214: "RegenerateTemplateViews", 10385: "Command10385",
    10422: "SendMail", 10423: "SendAllMail", 10532: "DigitizerMenuOpen", 10533: "DigitizerMenuRun",
    10534: "DigitizerMenuOn", 10535: "DigitizerMenuOff", 10537: "DigitizerMenuSettings",
    10718: "CommandDialog", 10635: "AnimationHiddenLines", 10636: "AnimationShading",
    10642: "AnimationExportVRML", 10677: "GravityMode", 10678: "LineSnapMode",
    10679: "Intersect1Mode", 10680: "Intersect2Mode", 10681: "MidpointMode", 10682: "PlaneSnapMode",
    10227: "New", 10228: "Open", 11000: "MenuMacroProgram", 11499: "StartupMacroProgram", 11500: "MenuExecutable",
    11999: "StartupExecutable", 12000: "MenuSymbol",
    10683: "LinePlaneMode", 10684: "CenterOfGravityMode", 10641: "ApplyAnimationTemplate",
}
for n in range(16):
    COMMAND_NAMES[57616 + n] = "RecentFile%d" % (n + 1)
# The palette colours of the colour bar.
FIRST_PALETTE, LAST_PALETTE = 10230, 10293
for n in range(FIRST_PALETTE, LAST_PALETTE + 1):
    COMMAND_NAMES[n] = "PaletteColor%d" % (n - FIRST_PALETTE)

# Parameter names, 41000-41116.
PARAMETER_NAMES = {
    41000: "Points", 41001: "Color", 41002: "Layer", 41003: "Value3", 41004: "Orientation",
    41005: "Latitudes", 41006: "Longitudes", 41007: "Facets", 41008: "Angle", 41009: "Radius",
    41010: "Mode", 41011: "Depth", 41012: "Offset", 41013: "Length", 41014: "Width", 41015: "Value15",
    41016: "Sides", 41017: "Thickness", 41018: "Text", 41019: "FontStyle", 41020: "TextAlign",
    41021: "Size", 41022: "FontFace", 41023: "ExtensionGap", 41024: "Overshoot", 41025: "ArrowType",
    41026: "Copies", 41027: "Scale", 41028: "Axis", 41029: "EndpointsOnly", 41030: "SelectedOnly",
    41031: "Range2D", 41032: "Surfaces", 41033: "Breaks", 41034: "Planes", 41035: "Zoom",
    41036: "LineStyle", 41037: "FileName",
    41038: "PointSnap1", 41039: "PointSnap2", 41040: "PointSnap3", 41041: "PointSnap4",
    41042: "PointSnap5", 41043: "PointSnap6", 41044: "PointSnap7", 41045: "PointSnap8",
    41046: "RelativePoint", 41047: "PolarPoint", 41048: "MoreInput", 41049: "SaveLayerNumber",
    41050: "Target", 41051: "Viewer", 41052: "SaveDouble", 41053: "Save2D", 41054: "SaveHandles",
    41055: "Distance", 41056: "Count", 41057: "Value57", 41058: "TextLocation", 41059: "TextPrecision",
    41060: "ArrowSize", 41061: "LinePosition", 41062: "ToleranceType", 41063: "ToleranceSize",
    41064: "Prefix", 41065: "Suffix", 41066: "ToleranceUpper", 41067: "ToleranceLower",
    41068: "Tolerance", 41069: "EdgeType", 41070: "Value70", 41071: "TextFormat", 41072: "ClearText",
    41073: "NewLine", 41074: "ShowText", 41075: "ShowDimensions", 41076: "ShowLines", 41077: "ShowArrows",
    41078: "Setting1", 41079: "Setting2", 41080: "Setting3", 41081: "Setting4", 41082: "Setting5",
    41083: "Divisions", 41084: "LargeTick", 41085: "SmallTick", 41086: "Value86", 41087: "Value87",
    41088: "Reference", 41089: "AlongCurve", 41090: "Perpendicular", 41091: "FifthSwitch",
    41092: "Value92", 41093: "Value93", 41094: "Value94", 41095: "Value95",
    41096: "DimensionType", 41097: "ExtensionLines", 41098: "ExtensionLength", 41099: "NoExtensionLines",
    41100: "DimensionGap", 41101: "DashAfterFeet", 41102: "DashBeforeFraction", 41103: "DimTextFormat",
    41104: "DimTextPrecision", 41105: "DimTextLocation", 41106: "DimTextOrientation",
    41107: "DimTextSize", 41108: "DimTextSizeSwitch", 41109: "DimTextPosition", 41110: "DimLinePosition",
    41111: "DimLineOffset", 41112: "DimArrowType", 41113: "DimArrowSize", 41114: "SaveDimensions",
    41115: "LoadDimensions", 41116: "ShadingMode",
}
FIRST_PARAMETER, LAST_PARAMETER = 41000, 41116


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def known_command_ids():
    ids = set()
    ids.update(int(m) for m in re.findall(r"\{(\d+), V::", read("document/halvdoc_commandmap.cpp")))
    text = read("document/halvdoc_dispatch.cpp")
    cases = text[text.find("kCases"):]
    ids.update(int(m) for m in re.findall(r"\{(\d+),", cases[: cases.find("});")]))
    for path in glob.glob("resources/menus/*.txt"):
        ids.update(int(m) for m in re.findall(r"ITEM (\d+)", read(path)))
    ids.update(int(m) for m in re.findall(r"= (\d+);", read("app/commandids.h")))
    groups = read("frame/mainframe.cpp")
    groups = groups[groups.find("BuiltInCommandGroups"):]
    groups = groups[: groups.find("return g;")]
    ids.update(int(m) for m in re.findall(r"\b(\d{4,5})\b", groups))
    ids.update(COMMAND_NAMES)
    ids.update(string_table_names())
    return {i for i in ids if 1000 <= i <= 0xFFFF}


def string_table_names():
    names = {}
    for line in read("resources/strings/commands.txt").splitlines():
        m = re.match(r"(\d+)\t(.*)", line)
        if m:
            names[int(m.group(1))] = m.group(2).split("\\n")[-1]
    return names


def one_word(text):
    words = re.findall(r"[A-Za-z0-9]+", text)
    return "".join(w[0].upper() + w[1:] for w in words)


def main():
    strings = string_table_names()
    names = {}
    for cid in sorted(known_command_ids()):
        name = COMMAND_NAMES.get(cid) or (one_word(strings[cid]) if cid in strings else "")
        if not name:
            sys.exit("no name for command %d" % cid)
        names[cid] = name
    taken = {}
    for cid, name in names.items():
        folded = name.lower()
        if folded in taken:
            sys.exit("name %s taken by %d and %d" % (name, taken[folded], cid))
        taken[folded] = cid
    params = {p: PARAMETER_NAMES[p] for p in range(FIRST_PARAMETER, LAST_PARAMETER + 1)}
    if len({n.lower() for n in params.values()}) != len(params):
        sys.exit("a parameter name is taken twice")

    out = ["; Names of the commands and their parameters, both ways. Written by",
           "; scripts/gen_commandini.py from the program's tables; further command INI",
           "; files may be listed under [Command INI Files] as File1, File2, ...", ""]

    def section(title, rows):
        out.append("[%s]" % title)
        out.extend("%s=%s" % row for row in rows)
        out.append("")

    section("Halvorine Command ID Name", (("C%d" % c, n) for c, n in names.items()))
    section("Halvorine Command Name", ((n, str(c)) for c, n in names.items()))
    section("Halvorine Macro Command Name", ((n, n) for n in names.values()))
    section("Halvorine Command Parameter ID Name", (("P%d" % p, n) for p, n in params.items()))
    section("Halvorine Command Parameter Name", ((n, str(p)) for p, n in params.items()))
    section("Halvorine Macro Command Parameter Name", ((n, n) for n in params.values()))
    out.append("[Command INI Files]")
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    print("%s: %d commands, %d parameters" % (OUT, len(names), len(params)))


if __name__ == "__main__":
    main()
