/*
 * Moves components between element objects and the project tables. SaveToTable appends a CDSHyd
 * base record first, then the record of the element's kind and any detail rows. Those detail rows
 * take their key from CDSHyd's current ID, so the base record must be written before them.
 * LoadFromTables reads the current record of the kind's table, then the base record. Anonymous
 * helpers convert between TNET::RowValue and TableValue, read cells so that a null cell leaves the
 * target untouched, and wrap appends so that a failing fill cancels the record.
 */
#include "store/element_records.h"

#include <cmath>
#include <string>

#include "core/catchment.h"
#include "core/connector.h"
#include "core/date_time.h"
#include "core/measure.h"
#include "core/number_format.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "core/treatment_plant.h"
#include "schematic/shape.h"
#include "store/project_tables.h"
#include "store/text_lines.h"
#include "water/area_list.h"
#include "water/discharge_point.h"
#include "water/infiltration.h"
#include "water/natural_catchment.h"

namespace quelmo {

namespace {

// Maps the int, double, bool and string alternatives onto TableValue, with int stored as int32_t.
// Any other alternative gives a default-constructed value.
TableValue FromRowValue(const TNET::RowValue& v) {
    if (const auto* i = std::get_if<int>(&v))
        return int32_t(*i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* s = std::get_if<std::string>(&v))
        return TableValue(*s);
    return {};
}

// The inverse mapping, tested in the order integer, float, boolean, string. A null value or any
// other kind gives a default-constructed RowValue.
TNET::RowValue ToRowValue(const TableValue& v) {
    if (v.IsInteger())
        return int(v.Integer());
    if (v.IsFloat())
        return v.Float();
    if (v.IsBoolean())
        return v.Boolean();
    if (v.IsString())
        return std::string(v.String());
    return {};
}

void Set(TDataTable& table, std::string_view field, TableValue value) {
    table.FieldByName(field).SetValueUnchecked(std::move(value));
}

// Appends a record through the module (defaults and key) and fills it from a row of (column,
// value) pairs; columns the table lacks are skipped, the key column too.
template <class Row> void AppendRow(TDataModule1& tables, TDataTable& table, const Row& row) {
    tables.Append(table);
    for (const auto& [name, value] : row) {
        // The key column is skipped because Append has already set it. Columns unknown to the
        // table are dropped silently.
        if (name == "ID" || table.FieldIndex(name) < 0)
            continue;
        Set(table, name, FromRowValue(value));
    }
    table.Post();
}

// Cell readers: a null cell keeps the current value.
void Read(TDataTable& table, std::string_view field, double& target) {
    const TableField f = table.FieldByName(field);
    if (!f.IsNull())
        target = f.AsFloat();
}

void Read(TDataTable& table, std::string_view field, int& target) {
    const TableField f = table.FieldByName(field);
    if (f.IsNull())
        return;
    // An integer field is taken directly. A text field is parsed, and failure gives 0. Any other
    // kind is read as a float and rounded half to even, so 2.5 gives 2 and 3.5 gives 4.
    if (f.Kind() == FieldKind::Integer) {
        target = f.AsInteger();
    } else if (f.Kind() == FieldKind::String) {
        // One-letter class fields such as "?" read as 0.
        target = ParseInteger(f.AsString()).value_or(0);
    } else {
        target = int(RoundHalfEven(f.AsFloat()));
    }
}

void Read(TDataTable& table, std::string_view field, bool& target) {
    const TableField f = table.FieldByName(field);
    if (!f.IsNull())
        target = f.AsBoolean();
}

void Read(TDataTable& table, std::string_view field, std::string& target) {
    const TableField f = table.FieldByName(field);
    if (!f.IsNull())
        target = f.AsString();
}

// The whole base record is filled between Append and Post. A throw from any Set cancels the record
// and rethrows, so no half-filled CDSHyd row is posted.
void WriteBaseRecord(TDataModule1& tables, const TElement& e) {
    TDataTable& hyd = tables.CDSHyd;
    tables.Append(hyd);
    try {
        const TCadShape* shape = e.Shape();
        // VON is null for an element without a shape. BIS is set only when the shape has a parent;
        // otherwise it keeps the value the new record got from Append.
        Set(hyd, "VON", shape ? TableValue(shape->Name) : TableValue());
        if (shape && shape->Parent())
            Set(hyd, "BIS", shape->Parent()->Name);
        Set(hyd, "TYP", std::string(e.TypeCode()));
        Set(hyd, "RW", e.Summary.RW);
        Set(hyd, "HW", e.Summary.HW);
        Set(hyd, "GELAENDE", e.Summary.Gelaende);
        // Memo and script line lists are joined into single texts here. ReadBase splits them again
        // with SplitLines.
        Set(hyd, "MEMO", JoinLines(e.Memo));
        Set(hyd, "STRASSE", e.Summary.Strasse);
        Set(hyd, "Script", JoinLines(e.Script));
        Set(hyd, "ScriptAktiv", e.ScriptActive);
    } catch (...) {
        hyd.Cancel();
        throw;
    }
    hyd.Post();
}

// Runs fill on a freshly appended record of table and posts it; a failing fill drops it.
template <class Fill> void AppendFilled(TDataModule1& tables, TDataTable& table, Fill&& fill) {
    tables.Append(table);
    try {
        fill(table);
    } catch (...) {
        table.Cancel();
        throw;
    }
    table.Post();
}

// Appends one CDSAEK record per area item, in list order, with B and Kategorie stored as 32-bit
// integers.
void WriteAreaRows(TDataModule1& tables, const std::vector<TAE>& areas) {
    for (const TAE& item : areas) {
        AppendFilled(tables, tables.CDSAEK, [&](TDataTable& t) {
            Set(t, "Bezeichnung", item.Bezeichnung);
            Set(t, "AE", item.AE);
            Set(t, "PSI", item.PSI);
            Set(t, "B", int32_t(item.B));
            Set(t, "Kategorie", int32_t(item.Kategorie));
        });
    }
}

void WriteSettlementArea(TDataModule1& tables, const TNET& net) {
    // The key is the ID of CDSHyd's current record, which is the base record SaveToTable writes
    // just before this.
    const int32_t key = tables.CDSHyd.FieldByName("ID").AsInteger();
    AppendRow(tables, tables.CDSNet, net.ToRow(key));
    // The intensity rows shown are this component's; it keeps exactly one.
    TDataTable& kos = tables.CDSKOS;
    for (kos.First(); !kos.IsEmpty();)
        kos.Delete();
    AppendRow(tables, kos, net.ToIntensityRow(key));
}

void WriteCatchment(TDataModule1& tables, const TKEZ& c) {
    // values is parallel to kCatchmentTableColumns: entry i belongs to the column of index i.
    const auto values = c.TableValues();
    AppendFilled(tables, tables.CDSKEZ, [&](TDataTable& t) {
        for (size_t i = 0; i < kCatchmentTableColumns.size(); ++i) {
            const std::string_view name = kCatchmentTableColumns[i];
            // The column's schema kind decides rounding: integer columns get the value rounded
            // half to even, and the rest get it as is.
            const FieldDef& def = t.Schema().Field(t.FieldByName(name).Index());
            if (def.kind == FieldKind::Integer)
                Set(t, name, int32_t(RoundHalfEven(values[i])));
            else
                Set(t, name, values[i]);
        }
        Set(t, "CHALK", c.Household.Alk);
        Set(t, "CGALK", c.Commercial.Alk);
    });
    // Area rows are appended only after the catchment record has been posted.
    WriteAreaRows(tables, c.Areas);
}

void WriteStructure(TDataModule1& tables, const TBauwerk& s) {
    AppendFilled(tables, tables.CDSEbw, [&](TDataTable& t) {
        // The flow QD is stored in column "QM", and ReadStructure reads it back from there.
        Set(t, "QM", s.QD);
        Set(t, "V", double(s.V));
        Set(t, "Nebenschluss", s.Nebenschluss);
        Set(t, "MaxQKUE", s.MaxQKUE);
        Set(t, "Ased", s.Ased);
        Set(t, "O2DefizitBUE", s.O2DefizitBUE);
        Set(t, "O2DefizitKUE", s.O2DefizitKUE);
        Set(t, "rkrit", s.rkrit);
        Set(t, "xDI", s.xDI);
    });
}

void WriteMeasure(TDataModule1& tables, const TOMA& m) {
    const TOMAValues v = m.Values();
    AppendFilled(tables, tables.CDSOma, [&](TDataTable& t) {
        Set(t, "N", v.N);
        Set(t, "ART", v.Art);
        Set(t, "BSB", v.BSB);
        Set(t, "NH4", v.NH4);
        Set(t, "AFS", v.AFS);
        Set(t, "CSB", v.CSB);
        Set(t, "PH", v.PH);
        Set(t, "ALK", v.ALK);
        Set(t, "QD", v.QD);
        // Volumen is stored as a 32-bit integer. The int overload of Read brings it back, rounding
        // half to even if the cell is a float.
        Set(t, "Volumen", int32_t(v.Volumen));
        Set(t, "MaxQKUE", v.MaxQKUE);
        Set(t, "Nebenschluss", v.Nebenschluss);
        Set(t, "DO2", v.DO2);
        Set(t, "DO2BUE", v.DO2BUE);
        Set(t, "DO2KUE", v.DO2KUE);
    });
}

void WritePlant(TDataModule1& tables, const TKLG& k) {
    AppendFilled(tables, tables.CDSKlg, [&](TDataTable& t) {
        Set(t, "BSB", k.Effluent.BSB5);
        Set(t, "NH4", k.Effluent.NH4N);
        // AFS and CSB come from the plant's accessors. ReadPlant reads neither back; it passes
        // only five values to Set.
        Set(t, "AFS", k.EffluentAFS());
        Set(t, "PH", k.Effluent.PHQ);
        Set(t, "ALK", k.Effluent.Alk);
        Set(t, "CSB", k.EffluentCSB());
        Set(t, "O2Defizit", k.Effluent.O2);
    });
}

void WriteNaturalCatchment(TDataModule1& tables, const TAEO& a) {
    const int32_t key = tables.CDSHyd.FieldByName("ID").AsInteger();
    // One CDSAEO record for the catchment, then one CDSHRU record per unit, all built with the
    // base record's key.
    AppendRow(tables, tables.CDSAEO, a.TableRow(key));
    for (const ParameterRow& row : a.UnitRows(key))
        AppendRow(tables, tables.CDSHRU, row);
}

void ReadNaturalCatchment(TDataModule1& tables, TAEO& a) {
    TDataTable& aeo = tables.CDSAEO;
    // kB and kD start from the current values, so a null cell keeps them. Both are passed together
    // to SetParameters.
    double kB = a.kB, kD = a.kD;
    Read(aeo, "kB", kB);
    Read(aeo, "kD", kD);
    a.SetParameters(kB, kD);
    const TableValue key = aeo.FieldByName("ID").Value();
    TDataTable& hru = tables.CDSHRU;
    // Scans every CDSHRU record, moving its cursor to the end, and passes only the rows whose ID
    // equals the current CDSAEO ID to AddUnit.
    for (hru.First(); !hru.Eof(); hru.Next()) {
        if (!(hru.FieldByName("ID").Value() == key))
            continue;
        std::string name;
        // A unit row with null cells gives an empty name or 0.0 rather than keeping an earlier
        // value.
        double area = 0.0, cn = 0.0;
        Read(hru, "Bezeichnung", name);
        Read(hru, "AE", area);
        Read(hru, "CN", cn);
        a.AddUnit(std::move(name), area, cn);
    }
}

// The current record as (column, value) pairs, for kinds that read their own columns.
ParameterRow CurrentRow(TDataTable& t) {
    ParameterRow row;
    for (int f = 0; f < t.FieldCount(); ++f)
        row.emplace_back(t.Schema().Field(f).name, ToRowValue(t.Value(f)));
    return row;
}

void ReadBasin(TDataTable& t, TVBE& basin) {
    // The parameters are copied, overwritten cell by cell, and handed back in one SetParameters
    // call, so null cells keep their current values.
    TVBEParameters p = basin.Parameters;
    Read(t, "FZ", p.FZ);
    Read(t, "FA", p.FA);
    Read(t, "LS", p.LS);
    Read(t, "BS", p.BS);
    Read(t, "M", p.M);
    Read(t, "Z", p.Z);
    Read(t, "KFS", p.KFS);
    Read(t, "KFB", p.KFB);
    Read(t, "Regen", p.Regen);
    Read(t, "Vorreinigung", p.Vorreinigung);
    basin.SetParameters(p);
}

void ReadSettlementArea(TDataTable& t, TNET& net) {
    static constexpr std::string_view kRead[] = {
        "HNA",   "PSIA",  "VARIANTE", "AUFTRAGGEBER", "DATUM", "ZEBEV",       "NAM",
        "cS",    "cI",    "cM",       "CrBSB",        "CRNH4", "CRPH",        "CRALK",
        "dnBSB", "dnNH4", "crDO2",    "crT",          "mNN",   "PROJEKTNAME", "NUMMER"};
    TNET::Row row;
    // ZEBEV alone goes through the int reader. A text or float cell thus becomes an integer, and a
    // null cell keeps net.ZEBEV. The other columns are passed on as raw values, nulls included.
    for (std::string_view name : kRead) {
        const TableField f = t.FieldByName(name);
        if (name == "ZEBEV") {
            int zebev = net.ZEBEV;
            Read(t, name, zebev);
            row.emplace_back(name, zebev);
        } else {
            row.emplace_back(name, ToRowValue(f.Value()));
        }
    }
    net.AssignFromRow(row);
}

void ReadCatchment(TDataTable& t, TKEZ& c, bool legacyImport) {
    TKEZParameters p = c.Parameters();
    Read(t, "CHBSB", p.Household.BSB5);
    Read(t, "CHNH4", p.Household.NH4N);
    Read(t, "CHAFS", p.Household.AFS);
    Read(t, "CHPH", p.Household.PHQ);
    Read(t, "CHCSB", p.Household.CSB);
    Read(t, "CGBSB", p.Commercial.BSB5);
    Read(t, "CGNH4", p.Commercial.NH4N);
    Read(t, "CGAFS", p.Commercial.AFS);
    Read(t, "CGPH", p.Commercial.PHQ);
    Read(t, "CGCSB", p.Commercial.CSB);
    Read(t, "ED", p.ED);
    Read(t, "WS", p.WS);
    Read(t, "X", p.X);
    Read(t, "QG", p.QG);
    Read(t, "AG", p.AG);
    Read(t, "BG", p.BG);
    Read(t, "QF", p.QF);
    Read(t, "NGM", p.NGM);
    Read(t, "Q1", p.Q1);
    Read(t, "TF", p.TF);
    Read(t, "PQRT24", p.PQRT24);
    // Column "PSIb" feeds the parameter PSIe.
    Read(t, "PSIb", p.PSIe);
    Read(t, "N", p.N);
    Read(t, "K", p.K);
    Read(t, "PSIa", p.PSIa);
    Read(t, "MV", p.MV);
    Read(t, "BV", p.BV);
    Read(t, "FWGL", p.FWGL);
    Read(t, "SWGL", p.SWGL);
    if (legacyImport) {
        // These start at 0, not at element values, so null cells give 0 in the added area item.
        double area = 0.0;
        int paved = 0;
        Read(t, "AEK", area);
        Read(t, "B", paved);
        // The area item is appended to the areas the parameters already hold.
        p.Areas.push_back(TAE::Make(" ", area, paved, 1.0, 2));
    }
    c.Set(p);
}

void ReadStructure(TDataTable& t, TBauwerk& s) {
    Read(t, "QM", s.QD);
    Read(t, "MaxQKUE", s.MaxQKUE);
    Read(t, "Ased", s.Ased);
    Read(t, "O2DefizitBUE", s.O2DefizitBUE);
    Read(t, "O2DefizitKUE", s.O2DefizitKUE);
    Read(t, "rkrit", s.rkrit);
    Read(t, "xDI", s.xDI);
    Read(t, "Nebenschluss", s.Nebenschluss);
    Read(t, "V", s.V);
}

void ReadMeasure(TDataTable& t, TOMA& m) {
    TOMAValues v = m.Values();
    Read(t, "QD", v.QD);
    Read(t, "BSB", v.BSB);
    Read(t, "NH4", v.NH4);
    Read(t, "AFS", v.AFS);
    Read(t, "PH", v.PH);
    Read(t, "ALK", v.ALK);
    Read(t, "CSB", v.CSB);
    Read(t, "N", v.N);
    Read(t, "MaxQKUE", v.MaxQKUE);
    Read(t, "Nebenschluss", v.Nebenschluss);
    Read(t, "DO2", v.DO2);
    Read(t, "DO2KUE", v.DO2KUE);
    Read(t, "DO2BUE", v.DO2BUE);
    Read(t, "ART", v.Art);
    Read(t, "Volumen", v.Volumen);
    m.Set(v);
}

void ReadPlant(TDataTable& t, TKLG& k) {
    // Each value starts from the current effluent so a null cell keeps it. Set takes them in the
    // order o2, alk, ph, nh4, bsb, which differs from the read order.
    double bsb = k.Effluent.BSB5, nh4 = k.Effluent.NH4N, ph = k.Effluent.PHQ;
    double alk = k.Effluent.Alk, o2 = k.Effluent.O2;
    Read(t, "BSB", bsb);
    Read(t, "NH4", nh4);
    Read(t, "PH", ph);
    Read(t, "ALK", alk);
    Read(t, "O2Defizit", o2);
    k.Set(o2, alk, ph, nh4, bsb);
}

void ReadBase(TDataTable& hyd, TElement& e) {
    double rw = e.Summary.RW, hw = e.Summary.HW, ground = e.Summary.Gelaende;
    std::string street = e.Summary.Strasse;
    Read(hyd, "RW", rw);
    Read(hyd, "HW", hw);
    Read(hyd, "GELAENDE", ground);
    Read(hyd, "STRASSE", street);
    // Location values are gathered first and set together. Memo and script are replaced only when
    // their cells are non-null, and the script only for structure kinds.
    e.Summary.SetLocation(rw, hw, ground, std::move(street));
    if (!hyd.FieldByName("MEMO").IsNull())
        e.Memo = SplitLines(hyd.FieldByName("MEMO").AsString());
    if (IsStructureKind(e.Kind())) {
        Read(hyd, "ScriptAktiv", e.ScriptActive);
        if (!hyd.FieldByName("Script").IsNull())
            e.Script = SplitLines(hyd.FieldByName("Script").AsString());
    }
}

} // namespace

void SaveToTable(TDataModule1& tables, const TElement& e) {
    WriteBaseRecord(tables, e);
    // The static_casts rely on the element's Kind matching its class. Kinds with no branch get
    // only the base record.
    const ElementKind kind = e.Kind();
    if (kind == ElementKind::SettlementArea) {
        WriteSettlementArea(tables, static_cast<const TNET&>(e));
    } else if (IsCatchmentKind(kind)) {
        WriteCatchment(tables, static_cast<const TKEZ&>(e));
    } else if (IsStorageStructureKind(kind)) {
        WriteStructure(tables, static_cast<const TBauwerk&>(e));
    } else if (kind == ElementKind::DischargePoint) {
        const int32_t key = tables.CDSHyd.FieldByName("ID").AsInteger();
        AppendRow(tables, tables.CDSEst, static_cast<const TEST&>(e).ToRow(key));
    } else if (kind == ElementKind::Measure) {
        WriteMeasure(tables, static_cast<const TOMA&>(e));
    } else if (kind == ElementKind::TreatmentPlant) {
        WritePlant(tables, static_cast<const TKLG&>(e));
    } else if (kind == ElementKind::Connector) {
        AppendFilled(tables, tables.CDSCON,
                     [&](TDataTable& t) { Set(t, "TF", static_cast<const TCON&>(e).TF); });
    } else if (kind == ElementKind::RainGauge) {
        AppendFilled(tables, tables.CDSREG, [&](TDataTable& t) {
            Set(t, "FileName", static_cast<const TREG&>(e).FileName);
        });
    } else if (kind == ElementKind::NaturalCatchment) {
        WriteNaturalCatchment(tables, static_cast<const TAEO&>(e));
    } else if (kind == ElementKind::AreaList) {
        // Area-list rows go into CDSAEK, the same table that catchment area items use.
        const int32_t key = tables.CDSHyd.FieldByName("ID").AsInteger();
        for (const ParameterRow& row : static_cast<const TAEK&>(e).AreaTableRows(key))
            AppendRow(tables, tables.CDSAEK, row);
    } else if (kind == ElementKind::Infiltration) {
        const int32_t key = tables.CDSHyd.FieldByName("ID").AsInteger();
        // The target table is looked up by type code. When ComponentTable returns null, no detail
        // record is written.
        if (TDataTable* table = tables.ComponentTable(e.TypeCode()))
            AppendRow(tables, *table, static_cast<const TVersickerung&>(e).TableRow(key));
    }
}

// Reads only the tables' current records, so the caller must position them first. Each branch is
// skipped when its table is empty, leaving the element's values as they were.
void LoadFromTables(TDataModule1& tables, TElement& e, bool legacyImport) {
    const ElementKind kind = e.Kind();
    if (kind == ElementKind::SettlementArea) {
        if (!tables.CDSNet.IsEmpty())
            ReadSettlementArea(tables.CDSNet, static_cast<TNET&>(e));
    } else if (IsCatchmentKind(kind)) {
        if (!tables.CDSKEZ.IsEmpty())
            ReadCatchment(tables.CDSKEZ, static_cast<TKEZ&>(e), legacyImport);
    } else if (IsStorageStructureKind(kind)) {
        if (!tables.CDSEbw.IsEmpty())
            ReadStructure(tables.CDSEbw, static_cast<TBauwerk&>(e));
    } else if (kind == ElementKind::TreatmentPlant) {
        if (!tables.CDSKlg.IsEmpty())
            ReadPlant(tables.CDSKlg, static_cast<TKLG&>(e));
    } else if (kind == ElementKind::Measure) {
        if (!tables.CDSOma.IsEmpty())
            ReadMeasure(tables.CDSOma, static_cast<TOMA&>(e));
    } else if (kind == ElementKind::DischargePoint) {
        if (!tables.CDSEst.IsEmpty())
            static_cast<TEST&>(e).LoadFromRecord(CurrentRow(tables.CDSEst));
    } else if (kind == ElementKind::RainGauge) {
        if (!tables.CDSREG.IsEmpty())
            Read(tables.CDSREG, "FileName", static_cast<TREG&>(e).FileName);
    } else if (kind == ElementKind::Connector) {
        if (!tables.CDSCON.IsEmpty())
            Read(tables.CDSCON, "TF", static_cast<TCON&>(e).TF);
    } else if (kind == ElementKind::NaturalCatchment) {
        if (!tables.CDSAEO.IsEmpty())
            ReadNaturalCatchment(tables, static_cast<TAEO&>(e));
    } else if (auto* basin = dynamic_cast<TVBE*>(&e)) {
        if (!tables.CDSVBE.IsEmpty())
            ReadBasin(tables.CDSVBE, *basin);
    }
    // Runs for every kind, after the kind-specific fields, whenever CDSHyd has a record.
    if (!tables.CDSHyd.IsEmpty())
        ReadBase(tables.CDSHyd, e);
}

} // namespace quelmo
