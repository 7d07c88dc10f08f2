/*
 * Declares the field layouts of the 24 tables of the project tables module as compile-time arrays
 * of ProjectFieldSpec and pairs each layout with its table and data-source name in kTables.
 * ProjectTableSpecs hands that list out in a fixed order, and TDataModule1's constructor walks it
 * in step with its own table members, throwing if a name does not line up. For each field,
 * MakeProjectField turns a spec into a FieldDef for the table schema. No state is kept here;
 * everything is constant data read at construction of the module.
 */
#include "store/project_table_fields.h"

#include <array>

namespace quelmo {

namespace {

// Shorthands keep the table layouts one line per field.
constexpr ProjectFieldSpec Str(std::string_view name, int size, std::string_view def = {},
                               std::string_view label = {}) {
    // A string field holds at most size characters. Its range stays 0 to 0, which the spec treats
    // as unchecked. Its default is written quoted, as in "'1'", and its optional label becomes the
    // display label.
    return {name, FieldKind::String, size, def, 0.0, 0.0, label};
}
// An integer field has size 0. An omitted range stays 0 to 0 and is not checked; Int("N", "3", -1,
// 8) admits -1 through 8.
constexpr ProjectFieldSpec Int(std::string_view name, std::string_view def = {}, double lo = 0.0,
                               double hi = 0.0, std::string_view label = {}) {
    return {name, FieldKind::Integer, 0, def, lo, hi, label};
}
// Float defaults use a decimal comma, for example "0,7" or "0,00001", since the default text is
// stored as the product stores it.
constexpr ProjectFieldSpec Flt(std::string_view name, std::string_view def = {}, double lo = 0.0,
                               double hi = 0.0, std::string_view label = {}) {
    return {name, FieldKind::Float, 0, def, lo, hi, label};
}
// Every flag starts as "FALSE" unless a default is passed; no layout here passes one.
constexpr ProjectFieldSpec Bool(std::string_view name, std::string_view def = "FALSE") {
    return {name, FieldKind::Boolean, 0, def, 0.0, 0.0, {}};
}
// Memo fields carry no default, range or label.
constexpr ProjectFieldSpec Memo(std::string_view name) {
    return {name, FieldKind::Memo, 0, {}, 0.0, 0.0, {}};
}
// Date fields carry no default text. ApplyDefault in project_tables.cpp skips Date fields, so the
// only date value set on a new row is DATUM, which OnNewRecord sets.
constexpr ProjectFieldSpec Date(std::string_view name) {
    return {name, FieldKind::Date, 0, {}, 0.0, 0.0, {}};
}

// AddComponentRecords writes the component name into VON and the kind code into TYP. The ID of
// this table is the key that the detail tables copy into their own ID.
constexpr ProjectFieldSpec kCDSHyd[] = {
    Int("ID", "0"),
    Str("VON", 32),
    Str("BIS", 32),
    Str("TYP", 3),
    Flt("RW", "0", 0, 10000000),
    Flt("HW", "0", 0, 10000000),
    Flt("GELAENDE", "0", 0, 3000),
    Memo("MEMO"),
    Str("STRASSE", 32),
    Memo("Script"),
    Bool("ScriptAktiv"),
};
// OnNewRecord overrides the Regenreihe default and sets DATUM to the current date after these
// defaults are applied. ZEBEV is a one-character code stored as text.
constexpr ProjectFieldSpec kCDSNet[] = {
    Int("ID", "0"),
    Str("NUMMER", 20, "'1'"),
    Str("PROJEKTNAME", 40, "'Projekt 1'"),
    Str("AUFTRAGGEBER", 40, "'Stadt A'"),
    Str("VARIANTE", 40, "'Variante 1'"),
    Date("DATUM"),
    Flt("R15", "100", 0, 300),
    Int("HNA", "800", 0, 2000),
    Flt("PSIA", "0,7", 0, 1),
    Str("ZEBEV", 1, "'0'"),
    Bool("NAM"),
    Flt("cS", "0,7", 0, 1),
    Flt("cI", "0,05", 0, 1),
    Flt("cM", "2,47", 0, 10),
    Str("Regenreihe", 40, "'Reinhold (n=1,0)'"),
    Flt("CrBSB", "20", 0, 1000),
    Flt("CRNH4", "5", 0, 30),
    Flt("CRPH", "7,4", 0, 12),
    Flt("CRALK", "2,8", 0, 5),
    Flt("dnBSB", "10", 0, 1000),
    Flt("dnNH4", "2", 0, 30),
    Flt("crDO2", "10", 0, 100),
    Flt("crT", "20", 0, 100),
    Flt("mNN", "0", 0, 4000),
};
// Holds the value T, limited to 0 through 1, followed by eighteen R columns that all default to 0
// with the same 0 to 1000 range.
constexpr ProjectFieldSpec kCDSKOS[] = {
    Int("ID", "0"),
    Str("Name", 40),
    Flt("T", "0", 0, 1),
    Flt("R5", "0", 0, 1000),
    Flt("R10", "0", 0, 1000),
    Flt("R15", "0", 0, 1000),
    Flt("R20", "0", 0, 1000),
    Flt("R30", "0", 0, 1000),
    Flt("R45", "0", 0, 1000),
    Flt("R60", "0", 0, 1000),
    Flt("R90", "0", 0, 1000),
    Flt("R120", "0", 0, 1000),
    Flt("R180", "0", 0, 1000),
    Flt("R240", "0", 0, 1000),
    Flt("R360", "0", 0, 1000),
    Flt("R540", "0", 0, 1000),
    Flt("R720", "0", 0, 1000),
    Flt("R1080", "0", 0, 1000),
    Flt("R1440", "0", 0, 1000),
    Flt("R2880", "0", 0, 1000),
    Flt("R4320", "0", 0, 1000),
};
// GetTable maps the codes KEZ, KEM, KES and KER to this table. SetHouseholdFromWaterUse reads WS
// and writes the CH columns, and ResetCommercialDefaults restores the CG columns from these
// defaults. SWGL and FWGL are integers without a range. ED is the only field here with a display
// label.
constexpr ProjectFieldSpec kCDSKEZ[] = {
    Int("ID", "0"),
    Flt("AEK", "0", 0, 10000),
    Int("B", "0", 0, 100),
    Flt("NGM", "2", 1, 4),
    Flt("Q1", "0", 0, 1000000),
    Flt("WS", "120", 0, 1000),
    Flt("ED", "0", 0, 1000000, "EinwohnerDichte"),
    Flt("X", "12", 0, 24),
    Flt("QG", "0", 0, 1000),
    Flt("AG", "8", 0, 24),
    Flt("BG", "220", 0, 365),
    Flt("QF", "0", 0, 1000),
    Flt("PQRT24", "0", 0, 10000),
    Flt("CHBSB", "500", 0, 3000),
    Flt("CHNH4", "90", 0, 3000),
    Flt("CHCSB", "1000", 0, 6000),
    Flt("CHALK", "3", 0, 5),
    Flt("CHPH", "7,4", 0, 12),
    Flt("CHAFS", "150", 0, 10000),
    Flt("CGBSB", "500", 0, 3000),
    Flt("CGNH4", "90", 0, 3000),
    Flt("CGPH", "7,4", 0, 12),
    Flt("CGAFS", "150", 0, 10000),
    Flt("CGALK", "3", 0, 5),
    Flt("CGCSB", "600", 0, 6000),
    Flt("CRBSB", "20", 0, 1000),
    Flt("CRNH4", "5", 0, 30),
    Flt("CRAFS", "160", 0, 3000),
    Flt("CRPH", "7,4", 0, 12),
    Flt("CRCSB", "107", 0, 3000),
    Flt("CRALK", "3", 0, 5),
    Flt("PSI", "0", 0, 1),
    Flt("TF", "0", 0, 1000),
    Flt("PSIb", "0,9", 0, 1),
    Flt("PSInb", "0", 0, 1),
    Int("SWGL", "0"),
    Int("FWGL", "0"),
    Flt("K", "0", 0, 10000),
    Int("N", "3", -1, 8),
    Flt("PSIa", "0,3", 0, 1),
    Flt("MV", "-1", -1, 10),
    Flt("BV", "0,3", -1, 2),
    Flt("dNBSB", "10", 0, 1000),
    Flt("dNNH4", "2", 0, 30),
    Flt("dNAFS", "80", 0, 3000),
    Flt("PSIm", "0", 0, 1),
    Flt("O2Defizit", "10", 0, 100),
    Flt("chT", "15", 0, 100),
    Flt("cgT", "15", 0, 100),
};
// Every numeric field here has a 0-to-0 range, so none is range-checked.
constexpr ProjectFieldSpec kCDSPAR[] = {
    Int("ID", "0"), Str("Stoff", 16), Flt("CH", "0"),       Flt("CG", "0"),
    Flt("CF", "0"), Flt("CR", "0"),   Str("Dimension", 20),
};
// ComponentTable returns nullptr for AEK, so creating a component never appends a row here.
// Kategorie is limited to 1 through 3, with 2 as its default.
constexpr ProjectFieldSpec kCDSAEK[] = {
    Int("ID", "0"),        Str("Bezeichnung", 32), Flt("AE", "0", 0, 1000),
    Flt("PSI", "1", 0, 1), Int("B", "0", 0, 100),  Int("Kategorie", "2", 1, 3),
};
// GetTable maps RUE, RU, RUB and RKB to this table. rkrit has a default but no range, and xDI may
// go up to 1.1.
constexpr ProjectFieldSpec kCDSEbw[] = {
    Int("ID", "0"),
    Flt("QM", "0", 0, 100000000),
    Flt("V", "0", 0, 1000000),
    Bool("Nebenschluss"),
    Flt("MaxQKUE", "999999", 0, 1000000),
    Flt("Ased", "0", 0, 10000),
    Flt("O2DefizitBUE", "10", 0, 100),
    Flt("O2DefizitKUE", "10", 0, 100),
    Flt("rkrit", "15"),
    Flt("xDI", "0", 0, 1.1),
};
// ResetPlantDefaults reapplies all eight defaults below ID.
constexpr ProjectFieldSpec kCDSKlg[] = {
    Int("ID", "0"),
    Flt("BSB", "5", 0, 3000),
    Flt("NH4", "10", 0, 300),
    Flt("AFS", "15", 0, 3000),
    Flt("PH", "7,4", 0, 12),
    Flt("ALK", "2,8", 0, 5),
    Flt("CSB", "70", 0, 6000),
    Flt("O2Defizit", "80", 0, 100),
    Flt("T", "20", 0, 100),
};
// For a new row, SetRetentionDefaults overwrites BSB to ALK and CSB with 0 and the three DO2
// fields with 10 right after these defaults are set. SetSoilFilterDefaults reapplies the defaults
// below. MaxQKUE has no range.
constexpr ProjectFieldSpec kCDSOma[] = {
    Int("ID", "0"),
    Flt("N", "0,5", 0, 100),
    Str("ART", 60, "'Regenrückhaltebecken'"),
    Flt("BSB", "80", 0, 100),
    Flt("NH4", "60", 0, 100),
    Flt("AFS", "90", 0, 100),
    Flt("CSB", "80", 0, 100),
    Flt("PH", "0", 0, 12),
    Flt("ALK", "0", 0, 5),
    Flt("QD", "0", 0, 100000000),
    Int("Volumen", "0", 0, 999999),
    Flt("MaxQKUE", "999999"),
    Bool("Nebenschluss"),
    Flt("DO2", "60", 0, 100),
    Flt("DO2BUE", "10", 0, 100),
    Flt("DO2KUE", "30", 0, 100),
};
// SetQualityClassII and SetRetentionDefaults overwrite Wert row by row.
constexpr ProjectFieldSpec kCDSETA[] = {
    Int("ID", "0"),
    Str("Stoff", 16),
    Flt("Wert", "0"),
    Str("Dimension", 16),
};
// Most of the one-character codes default to '0' or '?' and carry a display label. N passes an
// explicit 0 to 0 range only so that its label can follow, which leaves it unchecked. PH is capped
// at 9.5.
constexpr ProjectFieldSpec kCDSEst[] = {
    Int("ID", "0"),
    Flt("KST", "25", 0, 200),
    Flt("BSO", "0", 0, 300),
    Flt("BWSP", "0", 0, 500),
    Flt("HB", "0", 0, 20),
    Flt("HMNQ", "0", 0, 10),
    Flt("VMNQ", "0", 0, 20),
    Flt("AE0", "0", 0, 10000),
    Flt("_MNQ", "0", 0, 10),
    Flt("_HQ1", "0", 0, 2000),
    Flt("LQUELL", "0", 0, 100000),
    Bool("QUELLE"),
    Bool("QUELLLAUF"),
    Bool("TEMPORAER"),
    Bool("ORGANISCH"),
    Bool("STAU"),
    Flt("T", "20", 0, 100),
    Str("GUETE", 6, "'?'"),
    Str("STRUKTUR", 1, "'?'"),
    Str("EUTROPH", 1, "'0'", "Eutroph"),
    Flt("SOLO", "0", 0, 3000),
    Flt("SOLU", "0", 0, 3000),
    Flt("LEN", "0", 0, 100000),
    Flt("BSB", "5", 0, 30),
    Flt("NH4", "0,3", 0, 30),
    Flt("AFS", "15", 0, 20000),
    Flt("CSB", "10", 0, 300),
    Flt("PH", "7", 0, 9.5),
    Flt("ALK", "2", 0, 7),
    Int("SO", "300", 0, 10000),
    Int("SU", "300", 0, 10000),
    Int("LO", "0", 0, 20000),
    Str("DIVERSITAETO", 1, "'0'", "DiversitätOben"),
    Str("DIVERSITAETU", 1, "'0'", "DiversitätUnten"),
    Str("STRUKTURENO", 1, "'0'", "StrukturenOben"),
    Str("STRUKTURENU", 1, "'0'", "StrukturenUnten"),
    Str("MAKROPHYTENO", 1, "'0'", "MakrophytenOben"),
    Str("MAKROPHYTENU", 1, "'0'", "MakrophytenUnten"),
    Str("AUFUNDABO", 1, "'0'", "AufUndAbwanderHindernisseOben"),
    Str("AUFUNDABU", 1, "'0'", "AufUndAbwanderHindernisseUnten"),
    Str("AUFWANDER", 1, "'0'", "AufwanderHindernisse"),
    Int("SOEH", "0", 0, 10000),
    Int("SUEH", "0", 0, 10000),
    Int("SUEH2", "0", 0, 20000),
    Str("ZUSAMMENFLUESSEO", 1, "'0'", "ZusammenflüsseOben"),
    Str("ZUSAMMENFLUESSEU", 1, "'0'", "ZusammenflüsseUnten"),
    Flt("N", "0,5", 0.0, 0.0, "n"),
    Str("SUBSTRATO", 2, "'0'", "SubstratOben"),
    Str("SUBSTRATU", 2, "'0'", "SubstratUnten"),
    Str("WBP_ERHOBEN", 1, "'0'", "VerfahrenWiederbesiedlungsPotential"),
    Str("LAGE", 1, "'0'", "Lage"),
    Str("WBP1StrukturO", 1, "'?'"),
    Str("WBP1StrukturU", 1, "'?'"),
    Bool("WBP1ZuflussO"),
    Bool("WBP1ZuflussU"),
    Str("WBP1AufUndAb", 1, "'0'", "WBP1.AufUndAbwanderHindernisse"),
    Str("WBP1Aufwander", 1, "'0'", "WBP1.AufwanderHindernisse"),
    Flt("X", "0,1", 0, 1),
    Bool("Abflussdrosselung"),
    Flt("QD", "0", 0, 1000000),
    Int("Volumen", "0", 0, 999999),
    Bool("Salmoniden"),
};
constexpr ProjectFieldSpec kCDSCON[] = {
    Int("ID", "0"),
    Flt("TF", "0", 0, 1000),
};
// The file name may be up to 256 characters long.
constexpr ProjectFieldSpec kCDSREG[] = {
    Int("ID", "0"),
    Str("FileName", 256),
};
// From here on, ID has no default text. OnNewRecord still copies the current CDSHyd key into it.
constexpr ProjectFieldSpec kCDSAEO[] = {
    Int("ID"),
    Flt("kB", "1", 0, 100),
    Flt("kD", "1", 0, 100),
};
// AE has neither a default nor a range. CN has an empty default with a range of 0 to 99, so a new
// row leaves it unset.
constexpr ProjectFieldSpec kCDSHRU[] = {
    Int("ID"),
    Str("Bezeichnung", 32),
    Flt("AE"),
    Flt("CN", "", 0, 99),
};
// Lower bounds above zero, such as KF from 1e-08, reject 0 even though 0 is not the default.
constexpr ProjectFieldSpec kCDSVFL[] = {
    Int("ID"),
    Flt("KF", "0,00001", 1e-08, 0.01),
    Flt("N", "0,1", 0.1, 1),
    Flt("R", "100", 0, 600),
    Int("D", "10", 5, 4320),
};
// OnNewRecord sets Regen again after the defaults. FZ is limited to the narrow range 1.1 to 1.2.
constexpr ProjectFieldSpec kCDSVBE[] = {
    Int("ID"),
    Str("Regen", 40, "'Reinhold (n=0,1)'"),
    Flt("FZ", "1,2", 1.1, 1.2),
    Flt("FA", "1", 0.2, 1),
    Flt("LS", "0", 0, 100),
    Flt("BS", "0", 0, 100),
    Flt("M", "0", 0, 100),
    Flt("Z", "1", 0, 10),
    Flt("KFS", "0,0001", 1e-07, 0.01),
    Flt("KFB", "0,0001", 1e-07, 0.01),
    Bool("Vorreinigung"),
};
// ComponentTable reaches this table and the other V tables by prefixing the code with "CDS",
// because they are not in the registry.
constexpr ProjectFieldSpec kCDSVMU[] = {
    Int("ID"),
    Str("Reihe", 40, "'Reinhold (n=0,1)'"),
    Flt("FZ", "1,2", 1.1, 1.2),
    Flt("KF", "0,01", 1e-07, 0.01),
    Flt("L", "0", 0, 100),
    Flt("B", "0", 0, 10),
    Flt("Z", "0", 0, 0.3),
    Flt("M", "0", 0, 10),
};
// DI and DA are limited to 0 through 0.5, and A is an integer from 0 to 10.
constexpr ProjectFieldSpec kCDSVRI[] = {
    Int("ID"),
    Str("Regen", 40, "'Reinhold (n=0,1)'"),
    Flt("FZ", "1,2", 1.1, 1.2),
    Flt("KF", "0,00008", 1e-07, 0.01),
    Flt("LR", "0", 0, 100),
    Flt("BR", "0", 0, 10),
    Flt("HR", "0", 0, 3),
    Flt("SR", "0,35", 0, 1),
    Flt("DI", "0", 0, 0.5),
    Flt("DA", "0", 0, 0.5),
    Flt("AAUS", "0", 0, 1),
    Int("A", "0", 0, 10),
};
// KF and KFF both keep the 1e-07 to 0.01 range with different defaults.
constexpr ProjectFieldSpec kCDSVSC[] = {
    Int("ID"),
    Str("Regen", 40, "'Reinhold (n=0,1)'"),
    Flt("FZ", "1,2", 1.1, 1.2),
    Flt("KF", "0,00005", 1e-07, 0.01),
    Flt("KFF", "0,00035", 1e-07, 0.01),
    Flt("HR", "0", 0, 10),
    Flt("DI", "1", 0, 10),
    Flt("DA", "0", 0, 10),
    Flt("HF", "0", 0, 10),
    Flt("HS", "0", 0, 10),
};
// NR and NAME are followed by 24 columns, H0 to H23. This table is a program list: it has no ID,
// it keeps its rows across ResetTables, and it is loaded from the program folder.
constexpr ProjectFieldSpec kCDSTWGanglinie[] = {
    Int("NR"),  Str("NAME", 40), Flt("H0"),  Flt("H1"),  Flt("H2"),  Flt("H3"),  Flt("H4"),
    Flt("H5"),  Flt("H6"),       Flt("H7"),  Flt("H8"),  Flt("H9"),  Flt("H10"), Flt("H11"),
    Flt("H12"), Flt("H13"),      Flt("H14"), Flt("H15"), Flt("H16"), Flt("H17"), Flt("H18"),
    Flt("H19"), Flt("H20"),      Flt("H21"), Flt("H22"), Flt("H23"),
};
// Has twelve value columns, numbered H1 to H12.
constexpr ProjectFieldSpec kCDSFWGanglinie[] = {
    Int("NR"), Str("NAME", 40), Flt("H1"), Flt("H2"), Flt("H3"),  Flt("H4"),  Flt("H5"),
    Flt("H6"), Flt("H7"),       Flt("H8"), Flt("H9"), Flt("H10"), Flt("H11"), Flt("H12"),
};
// The module's constructor indexes this table on STRASSE.
constexpr ProjectFieldSpec kCDSStrassen[] = {
    Str("STRASSE", 32),
};
// Only strings, with no defaults. SaveProgramFiles writes this table back together with the street
// list.
constexpr ProjectFieldSpec kCDSAdresse[] = {
    Str("STRASSE", 60), Str("PLZ", 7),  Str("ORT", 60),
    Str("TELEFON", 20), Str("FAX", 20), Str("EMAIL", 60),
};

// The order must match the table array in TDataModule1's constructor entry by entry, and the count
// of 24 must match its length. The source name becomes the name that FindDataSource matches.
constexpr std::array<ProjectTableSpec, 24> kTables = {{
    {"CDSHyd", "DSHyd", kCDSHyd},
    {"CDSNet", "DSNet", kCDSNet},
    {"CDSKOS", "DSKOS", kCDSKOS},
    {"CDSKEZ", "DSKez", kCDSKEZ},
    {"CDSPAR", "DSPAR", kCDSPAR},
    {"CDSAEK", "DSAEK", kCDSAEK},
    {"CDSEbw", "DSEbw", kCDSEbw},
    {"CDSKlg", "DSKlg", kCDSKlg},
    {"CDSOma", "DSOma", kCDSOma},
    {"CDSETA", "DSETA", kCDSETA},
    {"CDSEst", "DSEst", kCDSEst},
    {"CDSCON", "DSCON", kCDSCON},
    {"CDSREG", "DSREG", kCDSREG},
    {"CDSAEO", "DSAEO", kCDSAEO},
    {"CDSHRU", "DSHRU", kCDSHRU},
    {"CDSVFL", "DSVFL", kCDSVFL},
    {"CDSVBE", "DSVBE", kCDSVBE},
    {"CDSVMU", "DSVMU", kCDSVMU},
    {"CDSVRI", "DSVRI", kCDSVRI},
    {"CDSVSC", "DSVSC", kCDSVSC},
    {"CDSTWGanglinie", "DSTWGanglinie", kCDSTWGanglinie},
    {"CDSFWGanglinie", "DSFWGanglinie", kCDSFWGanglinie},
    {"CDSStrassen", "DSStrassen", kCDSStrassen},
    {"CDSAdresse", "DSAdresse", kCDSAdresse},
}};

} // namespace

// The span views a static array, so it stays valid for the life of the program.
std::span<const ProjectTableSpec> ProjectTableSpecs() {
    return kTables;
}

// MakeField builds the base definition from name, kind and size. The remaining views are copied
// into strings, so the FieldDef owns its texts and does not depend on the spec.
FieldDef MakeProjectField(const ProjectFieldSpec& spec) {
    FieldDef def = MakeField(std::string(spec.name), spec.kind, spec.size);
    def.defaultText = std::string(spec.defaultText);
    def.minValue = spec.minValue;
    def.maxValue = spec.maxValue;
    def.displayLabel = std::string(spec.label);
    return def;
}

} // namespace quelmo
