/*
 * Maps each component kind to rows of a project file. WriteComponentRows sets the HYD fields
 * shared by all kinds, then dispatches on ElementKind to a writer that adds kind rows (NET, KEZ,
 * BAU, AEO, ...) and PAR substance rows as children of HYD. ReadComponentRows mirrors this: each
 * reader starts from the element's current values and overwrites what the file holds, and
 * ReadOptional leaves a value unchanged when its field is absent. Reading a settlement area also
 * replaces the model's rain-series and pattern lists when the file has such rows. Infiltration
 * elements then take their design rain from those lists.
 */
#include "store/component_rows.h"

#include <array>

#include "core/catchment.h"
#include "core/connector.h"
#include "core/measure.h"
#include "core/overflow_structures.h"
#include "core/rain_gauge.h"
#include "core/settlement_area.h"
#include "core/treatment_plant.h"
#include "core/water_chemistry.h"
#include "store/field_def.h"
#include "store/packet_rows.h"
#include "store/project_model.h"
#include "store/text_lines.h"
#include "water/area_list.h"
#include "water/discharge_point.h"
#include "water/infiltration.h"
#include "water/natural_catchment.h"

namespace quelmo {

namespace {

// Columns of a rain series row: 5, 10, 15, 20, 30, 45, 60 and 90 minutes, then hours.
constexpr std::array<std::string_view, kRainDurationCount> kSeriesColumns = {
    "R5m", "R10m", "R15m", "R20m", "R30m", "R45m", "R60m", "R90m", "R2h",
    "R3h", "R4h",  "R6h",  "R9h",  "R12h", "R18h", "R24h", "R48h", "R72h"};

// The same naming serves hourly sewage factors (H0..H23) and monthly infiltration factors
// (H1..H12).
std::string HourColumn(int hour) {
    return "H" + std::to_string(hour);
}

// --- Writing

void WriteSeries(RowWriter& row, const TSpenden& s) {
    row.Set("Name", s.Name);
    row.Set("T", s.T);
    for (size_t k = 0; k < kSeriesColumns.size(); ++k)
        row.Set(kSeriesColumns[k], s.Spends[k]);
}

// A substance row: the columns of a load vector's concentrations, pH as a pH value and
// alkalinity in mmol/l, as a vector with Q = 0 holds them.
RowWriter WriteSubstanceRow(RowWriter& hyd, std::string_view art, const TParameter& p) {
    // PAR rows hang under HYD, not under the kind row, and are told apart by their Art value.
    RowWriter row = hyd.AddChild("PAR");
    row.Set("Art", art);
    row.Set("BSB", p.BSB5);
    row.Set("NH4", p.NH4N);
    row.Set("AFS", p.AFS);
    row.Set("CSB", p.CSB);
    row.Set("PH", p.PHQ);
    row.Set("ALK", p.Alk);
    row.Set("xxx", 0.0);
    return row;
}

void WriteSettlementArea(const TM3Model& model, const TNET& n, RowWriter& hyd) {
    RowWriter net = hyd.AddChild("NET");
    net.Set("NUMMER", n.Nummer);
    net.Set("PROJEKTNAME", n.ProjectName);
    net.Set("AUFTRAGGEBER", n.Auftraggeber);
    net.Set("VARIANTE", n.Variante);
    // The date is stored as a floating-point number, and the reader takes it back through a
    // double.
    net.Set("DATUM", double(n.Datum));
    net.Set("HNA", n.HNA);
    net.Set("PSIA", n.PSIA);
    net.Set("ZEBEV", int32_t(n.ZEBEV));
    net.Set("NAM", n.NAM);
    net.Set("cS", n.cS);
    net.Set("cI", n.cI);
    net.Set("cM", n.cM);
    net.Set("crCSB", int32_t(n.CSBRain));
    net.Set("ckCSB", int32_t(n.CSBOut));
    net.Set("ctAFS63", int32_t(n.AFSDry));
    net.Set("ckAFS63", int32_t(n.AFSOut));
    // The water temperature is written twice, as Temperatur and as crT. The reader reads crT last,
    // so crT wins.
    net.Set("Temperatur", n.WaterTemp0);
    net.Set("CrBSB", n.RainWater.BSB5);
    net.Set("CRNH4", n.RainWater.NH4N);
    net.Set("CRPH", n.RainWater.PHQ);
    net.Set("CRALK", n.RainWater.Alk);
    net.Set("dnBSB", n.RunoffLoad.BSB5);
    net.Set("dnNH4", n.RunoffLoad.NH4N);
    net.Set("crDO2", n.CrDO2);
    net.Set("crT", n.WaterTemp0);
    net.Set("mNN", n.Elevation);
    net.Set("Regenreihe", n.Spenden.Name);
    // The model-wide series and pattern lists are written under each settlement area's NET row.
    for (int i = 0; i < model.RainSeries.Count(); ++i) {
        RowWriter kos = net.AddChild("KOS");
        WriteSeries(kos, model.RainSeries[i]);
    }
    for (int i = 0; i < model.SewagePatterns.Count(); ++i) {
        RowWriter row = net.AddChild("SWGL");
        const TSWGanglinie& p = model.SewagePatterns[i];
        // Nr is only written. The reader appends rows in file order and does not read Nr back.
        row.Set("Nr", int32_t(i));
        row.Set("Name", p.Name);
        for (int h = 0; h < 24; ++h)
            row.Set(HourColumn(h), p.Factors[size_t(h)]);
    }
    for (int i = 0; i < model.InfiltrationPatterns.Count(); ++i) {
        RowWriter row = net.AddChild("FWGL");
        const TFWGanglinie& p = model.InfiltrationPatterns[i];
        row.Set("Nr", int32_t(i));
        row.Set("Name", p.Name);
        for (int m = 1; m <= 12; ++m)
            row.Set(HourColumn(m), p.Factors[size_t(m - 1)]);
    }
    // The area's own series is written in full, so reading does not depend on finding it by name
    // in the list.
    RowWriter own = net.AddChild("Spenden");
    WriteSeries(own, n.Spenden);

    RowWriter cr = WriteSubstanceRow(hyd, "CR", n.RainWater);
    cr.Set("T", n.WaterTemp0);
    // Here DO2 is the rain water's oxygen as a concentration. On reading it is turned into the
    // percent of saturation kept in CrDO2.
    cr.Set("DO2", n.RainWater.O2);
    WriteSubstanceRow(hyd, "CDN", n.RunoffLoad);
}

void WriteCatchment(const TKEZ& c, RowWriter& hyd) {
    RowWriter kez = hyd.AddChild("KEZ");
    // AEK and PSI are values derived from the catchment, and B is always 0. ReadCatchment reads
    // none of the three back.
    kez.Set("AEK", c.AE());
    kez.Set("B", int32_t(0));
    kez.Set("NGM", c.NGM);
    kez.Set("Q1", c.Q1);
    kez.Set("WS", c.WS);
    kez.Set("ED", c.ED);
    kez.Set("X", c.X);
    kez.Set("QG", c.QG);
    kez.Set("AG", c.AG);
    kez.Set("BG", c.BG);
    kez.Set("QF", c.QF);
    kez.Set("PQRT24", c.PQRT24);
    kez.Set("PSI", c.PSI());
    kez.Set("TF", c.TF);
    kez.Set("PSIe", c.PSIe);
    kez.Set("SWGL", int32_t(c.SWGL));
    kez.Set("FWGL", int32_t(c.FWGL));
    kez.Set("K", c.K);
    kez.Set("N", int32_t(c.N));
    kez.Set("PSIa", c.PSIa);
    kez.Set("MV", c.MV);
    kez.Set("BV", c.BV);
    // Both substance rows go under HYD. On reading, a PAR row counts as household only if its Art
    // is "CH"; any other Art counts as commercial.
    WriteSubstanceRow(hyd, "CH", c.Household);
    WriteSubstanceRow(hyd, "CG", c.Commercial);
    for (const TAE& item : c.Areas) {
        RowWriter aes = kez.AddChild("AES");
        aes.Set("Name", item.Bezeichnung);
        aes.Set("AE", item.AE);
        aes.Set("B", int32_t(item.B));
        // The area's PSI is written as fD. The reader prefers a PSIm field and falls back to fD.
        aes.Set("fD", item.PSI);
        aes.Set("Kategorie", int32_t(item.Kategorie));
    }
}

// The river row, and the background as concentrations with the pH as entered: the raise of a
// eutrophic water is applied again when the file is read.
void WriteDischargePoint(const TEST& p, RowWriter& bau, RowWriter& hyd) {
    // All point fields are taken from one Values() snapshot, the same structure ReadDischargePoint
    // fills and hands to Set.
    const TESTValues v = p.Values();
    RowWriter est = bau.AddChild("EST");
    est.Set("KST", v.KST);
    est.Set("BSO", v.BSO);
    est.Set("BWSP", v.BWSP);
    est.Set("HB", v.HB);
    est.Set("HMNQ", v.HMNQ);
    est.Set("VMNQ", v.VMNQ);
    est.Set("AEO", v.AE0);
    est.Set("_MNQ", v.MNq);
    est.Set("_HQ1", v.Hq1);
    est.Set("LQUELL", v.LQUELL);
    est.Set("QUELLE", v.QUELLE);
    est.Set("QUELLLAUF", v.QUELLLAUF);
    est.Set("TEMPORAER", v.TEMPORAER);
    est.Set("ORGANISCH", v.ORGANISCH);
    est.Set("STAU", v.STAU);
    est.Set("GUETE", v.GUETE);
    est.Set("STRUKTUR", v.STRUKTUR);
    est.Set("EUTROPH", v.EUTROPH);
    est.Set("SOLO", v.SOLO);
    est.Set("SOLU", v.SOLU);
    est.Set("LEN", v.LEN);
    est.Set("StrukturO", int32_t(v.WBP1StrukturO));
    est.Set("StrukturU", int32_t(v.WBP1StrukturU));
    est.Set("AufUndAb", int32_t(v.WBP1AufUndAb));
    est.Set("Aufwander", int32_t(v.WBP1Aufwander));
    est.Set("ZuflussO", v.WBP1ZuflussO);
    est.Set("ZuflussU", v.WBP1ZuflussU);
    est.Set("X", v.X);
    est.Set("Abflussdrosselung", v.Abflussdrosselung);
    est.Set("Lage", int32_t(v.LAGE));
    est.Set("Salmoniden", v.Salmoniden);
    RowWriter vb = hyd.AddChild("PAR");
    vb.Set("Art", "VB");
    vb.Set("BSB", v.BSB);
    vb.Set("NH4", v.NH4);
    vb.Set("AFS", v.AFS);
    vb.Set("CSB", v.CSB);
    vb.Set("PH", v.PH);
    vb.Set("ALK", v.ALK);
    const TNET* net = SettlementAreaOf(p);
    // DO2 is written as a deficit: the oxygen saturation of the point's settlement area minus D0.
    // A default TNET supplies the saturation when the point has no area. The reader does not read
    // this field.
    vb.Set("DO2", (net ? net->O2Sat0 : TNET().O2Sat0) - p.D0());
    vb.Set("xxx", 0.0);
}

void WriteStructure(const TBauwerk& s, RowWriter& hyd) {
    RowWriter bau = hyd.AddChild("BAU");
    bau.Set("QD", s.QD);
    bau.Set("V", int32_t(s.V));
    bau.Set("Nebenschluss", s.Nebenschluss);
    bau.Set("MaxQKUE", s.MaxQKUE);
    bau.Set("O2DefizitBUE", s.O2DefizitBUE);
    bau.Set("O2DefizitKUE", s.O2DefizitKUE);
    bau.Set("Ased", s.Ased);
    bau.Set("rkrit", s.rkrit);
    bau.Set("xDI", s.xDI);
    // Discharge points and measures are structure kinds that carry extra rows besides BAU.
    if (s.Kind() == ElementKind::DischargePoint)
        WriteDischargePoint(static_cast<const TEST&>(s), bau, hyd);
    if (s.Kind() == ElementKind::Measure) {
        const TOMA& m = static_cast<const TOMA&>(s);
        RowWriter oma = bau.AddChild("OMA");
        oma.Set("N", m.n);
        oma.Set("ART", m.Art);
        // The measure's effluent row also carries the flow Q and the oxygen, which ReadStructure
        // reads back from the first PAR row.
        RowWriter eta = WriteSubstanceRow(hyd, "ETA", m.Eta);
        eta.Set("Q", m.Eta.Q);
        eta.Set("DO2", m.Eta.O2);
    }
}

void WritePlant(const TKLG& k, RowWriter& hyd) {
    // A plant writes a single PAR row, its effluent, including the oxygen.
    RowWriter eta = hyd.AddChild("PAR");
    eta.Set("Art", "ETA");
    eta.Set("BSB", k.Effluent.BSB5);
    eta.Set("NH4", k.Effluent.NH4N);
    eta.Set("AFS", k.Effluent.AFS);
    eta.Set("CSB", k.Effluent.CSB);
    eta.Set("PH", k.Effluent.PHQ);
    eta.Set("ALK", k.Effluent.Alk);
    eta.Set("DO2", k.Effluent.O2);
}

// --- Reading

void ReadSeries(const RowReader& row, TSpenden& s) {
    row.Read("Name", s.Name);
    // ReadOptional returns whether the field was there; when it is absent, T keeps its value.
    row.ReadOptional("T", s.T);
    for (size_t k = 0; k < kSeriesColumns.size(); ++k)
        row.Read(kSeriesColumns[k], s.Spends[k]);
}

void ReadSubstanceRow(const RowReader& row, TParameter& p) {
    row.Read("BSB", p.BSB5);
    row.Read("NH4", p.NH4N);
    row.Read("AFS", p.AFS);
    row.Read("CSB", p.CSB);
    row.Read("PH", p.PHQ);
    row.Read("ALK", p.Alk);
}

std::string ArtOf(const RowReader& row) {
    std::string art;
    row.Read("Art", art);
    return art;
}

void ReadLists(TM3Model& model, const RowReader& net) {
    const auto series = net.Children("KOS");
    // Each list is replaced only when the file has at least one row of its kind. Otherwise the
    // model keeps the list it has.
    if (!series.empty()) {
        model.RainSeries.Clear();
        for (const RowReader& row : series) {
            TSpenden s;
            ReadSeries(row, s);
            model.RainSeries.Add(std::move(s));
        }
    }
    const auto sewage = net.Children("SWGL");
    if (!sewage.empty()) {
        model.SewagePatterns.Clear();
        for (const RowReader& row : sewage) {
            TSWGanglinie p;
            row.Read("Name", p.Name);
            for (int h = 0; h < 24; ++h)
                row.Read(HourColumn(h), p.Factors[size_t(h)]);
            model.SewagePatterns.Add(std::move(p));
        }
    }
    const auto infiltration = net.Children("FWGL");
    if (!infiltration.empty()) {
        model.InfiltrationPatterns.Clear();
        for (const RowReader& row : infiltration) {
            TFWGanglinie p;
            row.Read("Name", p.Name);
            for (int m = 1; m <= 12; ++m)
                row.Read(HourColumn(m), p.Factors[size_t(m - 1)]);
            model.InfiltrationPatterns.Add(std::move(p));
        }
    }
}

void ReadSettlementArea(TM3Model& model, const RowReader& hyd, TNET& n) {
    const auto rows = hyd.Children("NET");
    if (rows.empty())
        return;
    const RowReader& net = rows.front();
    net.Read("NUMMER", n.Nummer);
    net.Read("PROJEKTNAME", n.ProjectName);
    net.Read("AUFTRAGGEBER", n.Auftraggeber);
    net.Read("VARIANTE", n.Variante);
    // The date goes through a double, the type it was written as.
    double date = n.Datum;
    net.Read("DATUM", date);
    n.Datum = date;
    net.Read("HNA", n.HNA);
    net.Read("PSIA", n.PSIA);
    net.Read("ZEBEV", n.ZEBEV);
    net.Read("NAM", n.NAM);
    net.Read("cS", n.cS);
    net.Read("cI", n.cI);
    net.Read("cM", n.cM);
    net.ReadOptional("crCSB", n.CSBRain);
    net.ReadOptional("ckCSB", n.CSBOut);
    net.ReadOptional("ctAFS63", n.AFSDry);
    net.ReadOptional("ckAFS63", n.AFSOut);
    net.ReadOptional("Temperatur", n.WaterTemp0);
    // Read after Temperatur, so a file with both fields ends with crT's value.
    net.ReadOptional("crT", n.WaterTemp0);
    net.ReadOptional("mNN", n.Elevation);
    // The lists must be read before the series lookup below, which searches model.RainSeries by
    // name.
    ReadLists(model, net);

    // Files without the rain-water fields keep them in their substance rows, the oxygen there
    // as a concentration.
    for (const RowReader& row : hyd.Children("PAR")) {
        const std::string art = ArtOf(row);
        if (art == "CR") {
            ReadSubstanceRow(row, n.RainWater);
            row.ReadOptional("T", n.WaterTemp0);
            // -1 marks a missing DO2 field, so only a value the file holds is converted.
            double o2 = -1.0;
            row.ReadOptional("DO2", o2);
            const double saturation = O2Saturation(n.WaterTemp0, n.Elevation);
            // Example: o2 = 9 at a saturation of 10 gives CrDO2 = 90. A saturation of 0 or less
            // skips the division.
            if (o2 >= 0.0 && saturation > 0.0)
                n.CrDO2 = o2 / saturation * 100.0;
        } else if (art == "CDN") {
            ReadSubstanceRow(row, n.RunoffLoad);
        }
    }
    // These NET fields are read after the PAR rows, so they override the substance rows when a
    // file has both.
    net.ReadOptional("CrBSB", n.RainWater.BSB5);
    net.ReadOptional("CRNH4", n.RainWater.NH4N);
    net.ReadOptional("CRPH", n.RainWater.PHQ);
    net.ReadOptional("CRALK", n.RainWater.Alk);
    net.ReadOptional("dnBSB", n.RunoffLoad.BSB5);
    net.ReadOptional("dnNH4", n.RunoffLoad.NH4N);
    net.ReadOptional("crDO2", n.CrDO2);

    // The settlement area's own series; the list only stands in where the file has none.
    const auto own = net.Children("Spenden");
    std::string seriesName;
    if (!own.empty()) {
        ReadSeries(own.front(), n.Spenden);
    } else if (net.ReadOptional("Regenreihe", seriesName) && model.RainSeries.Find(seriesName)) {
        n.Spenden = *model.RainSeries.Find(seriesName);
    } else if (model.RainSeries.Count() > 0) {
        n.Spenden = model.RainSeries[0];
    }
    // Derived values are recomputed once, after every field above has been set.
    n.UpdateDerived();
}

void ReadCatchment(const RowReader& hyd, TKEZ& c) {
    const auto rows = hyd.Children("KEZ");
    if (rows.empty())
        return;
    const RowReader& kez = rows.front();
    // Fields are read into a copy of the parameters, and the whole set is applied at once by c.Set
    // below.
    TKEZParameters p = c.Parameters();
    kez.Read("NGM", p.NGM);
    kez.ReadOptional("Q1", p.Q1);
    kez.Read("WS", p.WS);
    kez.Read("ED", p.ED);
    kez.Read("X", p.X);
    kez.Read("QG", p.QG);
    kez.Read("AG", p.AG);
    kez.Read("BG", p.BG);
    kez.Read("QF", p.QF);
    kez.Read("PQRT24", p.PQRT24);
    kez.Read("TF", p.TF);
    kez.Read("PSIe", p.PSIe);
    kez.Read("SWGL", p.SWGL);
    kez.Read("FWGL", p.FWGL);
    kez.Read("K", p.K);
    kez.Read("N", p.N);
    kez.Read("PSIa", p.PSIa);
    kez.Read("MV", p.MV);
    kez.Read("BV", p.BV);
    // Each PAR row goes to Household when its Art is "CH" and to Commercial otherwise. A later row
    // with the same target overwrites an earlier one.
    for (const RowReader& row : hyd.Children("PAR"))
        ReadSubstanceRow(row, ArtOf(row) == "CH" ? p.Household : p.Commercial);
    const auto items = kez.Children("AES");
    // The area list is cleared and rebuilt only when the KEZ row has AES children. Otherwise the
    // catchment keeps its areas.
    if (kez.Has("AES")) {
        p.Areas.clear();
        for (const RowReader& row : items) {
            std::string name;
            double area = 0.0, fd = 1.0;
            int paved = 0, category = 2;
            row.Read("Name", name);
            row.Read("AE", area);
            row.Read("B", paved);
            // PSIm is taken when present; fD is read only without it.
            if (!row.ReadOptional("PSIm", fd))
                row.Read("fD", fd);
            row.Read("Kategorie", category);
            p.Areas.push_back(TAE::Make(std::move(name), area, paved, fd, category));
        }
    }
    c.Set(p);
}

// The river row and the background row: the point is set from them as its editor sets it, so
// the background takes its flow at mean low water and the raise of a eutrophic water.
void ReadDischargePoint(const RowReader& bau, const RowReader& hyd, TEST& p) {
    TESTValues v = p.Values();
    // QD and V come from the structure fields that ReadStructure has just read from BAU, so this
    // must run after those reads.
    v.QD = p.QD;
    v.Volumen = p.V;
    const auto rows = bau.Children("EST");
    if (!rows.empty()) {
        const RowReader& est = rows.front();
        est.Read("KST", v.KST);
        est.Read("BSO", v.BSO);
        est.Read("BWSP", v.BWSP);
        est.Read("HB", v.HB);
        est.Read("HMNQ", v.HMNQ);
        est.Read("VMNQ", v.VMNQ);
        est.Read("AEO", v.AE0);
        est.Read("_MNQ", v.MNq);
        est.Read("_HQ1", v.Hq1);
        est.Read("LQUELL", v.LQUELL);
        est.Read("QUELLE", v.QUELLE);
        est.Read("QUELLLAUF", v.QUELLLAUF);
        est.Read("TEMPORAER", v.TEMPORAER);
        est.Read("ORGANISCH", v.ORGANISCH);
        est.Read("STAU", v.STAU);
        est.Read("GUETE", v.GUETE);
        est.Read("STRUKTUR", v.STRUKTUR);
        est.Read("EUTROPH", v.EUTROPH);
        // EUTROPH is held as text but must parse as a whole number, or the component fails to
        // load.
        if (!ParseIntegerStrict(v.EUTROPH))
            throw PacketContentError("Tabelle \"EST\", Feld \"EUTROPH\": \"" + v.EUTROPH +
                                     "\" ist keine ganze Zahl.");
        est.Read("SOLO", v.SOLO);
        est.Read("SOLU", v.SOLU);
        est.Read("LEN", v.LEN);
        est.Read("StrukturO", v.WBP1StrukturO);
        est.Read("StrukturU", v.WBP1StrukturU);
        est.Read("AufUndAb", v.WBP1AufUndAb);
        est.Read("Aufwander", v.WBP1Aufwander);
        est.Read("ZuflussO", v.WBP1ZuflussO);
        est.Read("ZuflussU", v.WBP1ZuflussU);
        est.Read("X", v.X);
        est.Read("Abflussdrosselung", v.Abflussdrosselung);
        est.ReadOptional("Lage", v.LAGE);
        est.Read("Salmoniden", v.Salmoniden);
    }
    const auto par = hyd.Children("PAR");
    if (!par.empty()) {
        // The first PAR row is taken as the background whatever its Art. Its DO2 is not read; Set
        // derives the oxygen.
        const RowReader& vb = par.front();
        vb.Read("BSB", v.BSB);
        vb.Read("NH4", v.NH4);
        vb.Read("AFS", v.AFS);
        vb.Read("CSB", v.CSB);
        vb.Read("PH", v.PH);
        vb.Read("ALK", v.ALK);
    }
    p.Set(v);
}

void ReadStructure(const RowReader& hyd, TBauwerk& s) {
    const auto rows = hyd.Children("BAU");
    if (!rows.empty()) {
        const RowReader& bau = rows.front();
        bau.Read("QD", s.QD);
        bau.Read("V", s.V);
        bau.Read("Nebenschluss", s.Nebenschluss);
        bau.Read("MaxQKUE", s.MaxQKUE);
        bau.Read("O2DefizitBUE", s.O2DefizitBUE);
        bau.Read("O2DefizitKUE", s.O2DefizitKUE);
        bau.Read("rkrit", s.rkrit);
        bau.ReadOptional("Ased", s.Ased);
        // Reset before the optional read, so a row without xDI does not keep an earlier value.
        s.xDI = 0.0;
        bau.ReadOptional("xDI", s.xDI);
        if (s.Kind() == ElementKind::DischargePoint)
            ReadDischargePoint(bau, hyd, static_cast<TEST&>(s));
        if (s.Kind() == ElementKind::Measure) {
            TOMA& m = static_cast<TOMA&>(s);
            const auto oma = bau.Children("OMA");
            if (!oma.empty()) {
                oma.front().Read("N", m.n);
                oma.front().Read("ART", m.Art);
            }
        }
    }
    // Overflows always get this MaxQKUE, whatever BAU holds or whether BAU exists.
    if (s.Kind() == ElementKind::Overflow)
        s.MaxQKUE = 999999.0;
    if (s.Kind() == ElementKind::Measure) {
        const auto par = hyd.Children("PAR");
        if (!par.empty()) {
            TOMA& m = static_cast<TOMA&>(s);
            // A measure's effluent is read from the first PAR row even when the file has no BAU
            // row.
            ReadSubstanceRow(par.front(), m.Eta);
            par.front().Read("Q", m.Eta.Q);
            par.front().Read("DO2", m.Eta.O2);
        }
    }
}

void ReadPlant(const RowReader& hyd, TKLG& k) {
    const auto par = hyd.Children("PAR");
    if (par.empty())
        return;
    // Set takes only oxygen, alkalinity, pH, NH4 and BSB5, so AFS and CSB are copied into Effluent
    // directly afterwards.
    TParameter e = k.Effluent;
    ReadSubstanceRow(par.front(), e);
    par.front().Read("DO2", e.O2);
    k.Set(e.O2, e.Alk, e.PHQ, e.NH4N, e.BSB5);
    k.Effluent.AFS = e.AFS;
    k.Effluent.CSB = e.CSB;
}

void WriteNaturalCatchment(const TAEO& a, RowWriter& hyd) {
    RowWriter aeo = hyd.AddChild("AEO");
    aeo.Set("kB", a.kB);
    aeo.Set("kD", a.kD);
    for (const THRU& unit : a.Units) {
        RowWriter row = aeo.AddChild("HRU");
        row.Set("Bezeichnung", unit.Bezeichnung);
        row.Set("AE", unit.AE);
        row.Set("CN", unit.CN);
    }
}

void WriteAreaList(const TAEK& list, RowWriter& hyd) {
    for (const TAE& item : list.Areas) {
        RowWriter row = hyd.AddChild("AEK");
        row.Set("Bezeichnung", item.Bezeichnung);
        row.Set("AE", item.AE);
        row.Set("B", int32_t(item.B));
        row.Set("PSI", item.PSI);
        row.Set("Kategorie", int32_t(item.Kategorie));
    }
}

TableValue FromParameter(const ParameterValue& v) {
    // Alternatives are tried in the order int, double, bool, string. Any other content gives an
    // empty TableValue.
    if (const auto* i = std::get_if<int>(&v))
        return int32_t(*i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* t = std::get_if<std::string>(&v))
        return TableValue(*t);
    return {};
}

ParameterValue ToParameter(const TableValue& v) {
    // Integers are narrowed to int, the reverse of FromParameter's widening to int32_t. A value of
    // no listed type becomes an empty ParameterValue.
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

void WriteInfiltration(const TVersickerung& v, RowWriter& hyd) {
    RowWriter row = hyd.AddChild(v.TypeCode());
    // The row name is the element's TypeCode, which ReadInfiltration looks for. Every table column
    // except ID is written.
    for (const auto& [name, value] : v.TableRow(0))
        if (name != "ID")
            row.Set(name, FromParameter(value));
}

void ReadNaturalCatchment(const RowReader& hyd, TAEO& a) {
    const auto rows = hyd.Children("AEO");
    if (rows.empty())
        return;
    const RowReader& aeo = rows.front();
    double kB = a.kB, kD = a.kD;
    aeo.Read("kB", kB);
    aeo.Read("kD", kD);
    // kB and kD are set through SetParameters, and the units are rebuilt one by one through
    // AddUnit rather than copied.
    a.SetParameters(kB, kD);
    a.Units.clear();
    for (const RowReader& row : aeo.Children("HRU")) {
        std::string name;
        double area = 0.0, cn = 0.0;
        row.Read("Bezeichnung", name);
        row.Read("AE", area);
        row.Read("CN", cn);
        a.AddUnit(std::move(name), area, cn);
    }
}

void ReadAreaList(const RowReader& hyd, TAEK& list) {
    // AEK rows are direct children of HYD. The list is replaced only when at least one is present.
    if (!hyd.Has("AEK"))
        return;
    list.Areas.clear();
    for (const RowReader& row : hyd.Children("AEK")) {
        TAE item;
        row.Read("Bezeichnung", item.Bezeichnung);
        row.Read("AE", item.AE);
        row.Read("B", item.B);
        row.Read("PSI", item.PSI);
        row.Read("Kategorie", item.Kategorie);
        // Each area is rebuilt through TAE::Make from the fields read, not stored as read.
        list.Areas.push_back(
            TAE::Make(std::move(item.Bezeichnung), item.AE, item.B, item.PSI, item.Kategorie));
    }
}

void ReadInfiltration(TM3Model& model, const RowReader& hyd, TVersickerung& v) {
    const auto rows = hyd.Children(v.TypeCode());
    if (rows.empty())
        return;
    ParameterRow row;
    // Every cell of the first row is passed on, whatever columns it has.
    for (const auto& [name, cell] : rows.front().Cells())
        row.emplace_back(name, ToParameter(cell));
    v.AssignFromRow(row);
    // The design rain is looked up in the project's own list.
    if (auto* basin = dynamic_cast<TVBE*>(&v))
        basin->SetParameters(basin->Parameters, model.RainSeries);
    else if (auto* swale = dynamic_cast<TVMU*>(&v))
        swale->SetParameters(swale->Parameters, model.RainSeries);
    else if (auto* trench = dynamic_cast<TVRI*>(&v))
        trench->SetParameters(trench->Parameters, model.RainSeries);
    else if (auto* shaft = dynamic_cast<TVSC*>(&v))
        shaft->SetParameters(shaft->Parameters, model.RainSeries);
}

} // namespace

void WriteComponentRows(const TM3Model& model, const TElement& e, RowWriter& hyd) {
    // These HYD fields are written for every kind; memo and script lines are joined into single
    // texts.
    hyd.Set("RW", e.Summary.RW);
    hyd.Set("HW", e.Summary.HW);
    hyd.Set("GELAENDE", e.Summary.Gelaende);
    hyd.Set("MEMO", JoinLines(e.Memo));
    hyd.Set("STRASSE", e.Summary.Strasse);
    hyd.Set("Script", JoinLines(e.Script));
    hyd.Set("ScriptAktiv", e.ScriptActive);
    const ElementKind kind = e.Kind();
    // Exactly one branch runs. Settlement area, rain gauge and connector are checked before the
    // catchment and structure groups.
    if (kind == ElementKind::SettlementArea) {
        WriteSettlementArea(model, static_cast<const TNET&>(e), hyd);
    } else if (kind == ElementKind::RainGauge) {
        // A rain gauge writes one REG row that holds only its file name.
        hyd.AddChild("REG").Set("FileName", static_cast<const TREG&>(e).FileName);
    } else if (kind == ElementKind::Connector) {
        hyd.AddChild("CON").Set("TF", static_cast<const TCON&>(e).TF);
    } else if (IsCatchmentKind(kind)) {
        WriteCatchment(static_cast<const TKEZ&>(e), hyd);
    } else if (IsStructureKind(kind)) {
        WriteStructure(static_cast<const TBauwerk&>(e), hyd);
    } else if (kind == ElementKind::TreatmentPlant) {
        WritePlant(static_cast<const TKLG&>(e), hyd);
    } else if (kind == ElementKind::NaturalCatchment) {
        WriteNaturalCatchment(static_cast<const TAEO&>(e), hyd);
    } else if (kind == ElementKind::AreaList) {
        WriteAreaList(static_cast<const TAEK&>(e), hyd);
    } else if (kind == ElementKind::Infiltration) {
        WriteInfiltration(static_cast<const TVersickerung&>(e), hyd);
    }
}

void ReadComponentRows(TM3Model& model, const RowReader& hyd, std::string_view, TElement& e) {
    double rw = 0.0, hw = 0.0, ground = 0.0;
    std::string street, memo, script;
    // Location values are collected first and applied in one SetLocation call.
    hyd.Read("RW", rw);
    hyd.Read("HW", hw);
    hyd.Read("GELAENDE", ground);
    hyd.Read("STRASSE", street);
    hyd.Read("MEMO", memo);
    hyd.Read("Script", script);
    hyd.Read("ScriptAktiv", e.ScriptActive);
    e.Summary.SetLocation(rw, hw, ground, std::move(street));
    e.Memo = SplitLines(memo);
    e.Script = SplitLines(script);
    const ElementKind kind = e.Kind();
    if (kind == ElementKind::SettlementArea) {
        ReadSettlementArea(model, hyd, static_cast<TNET&>(e));
    } else if (kind == ElementKind::RainGauge) {
        // Every REG row is read in turn, so with several rows the last one's file name stays. The
        // same holds for CON rows below.
        for (const RowReader& row : hyd.Children("REG"))
            row.Read("FileName", static_cast<TREG&>(e).FileName);
    } else if (kind == ElementKind::Connector) {
        for (const RowReader& row : hyd.Children("CON"))
            row.Read("TF", static_cast<TCON&>(e).TF);
    } else if (IsCatchmentKind(kind)) {
        ReadCatchment(hyd, static_cast<TKEZ&>(e));
    } else if (IsStructureKind(kind)) {
        ReadStructure(hyd, static_cast<TBauwerk&>(e));
    } else if (kind == ElementKind::TreatmentPlant) {
        ReadPlant(hyd, static_cast<TKLG&>(e));
    } else if (kind == ElementKind::NaturalCatchment) {
        ReadNaturalCatchment(hyd, static_cast<TAEO&>(e));
    } else if (kind == ElementKind::AreaList) {
        ReadAreaList(hyd, static_cast<TAEK&>(e));
    } else if (kind == ElementKind::Infiltration) {
        ReadInfiltration(model, hyd, static_cast<TVersickerung&>(e));
    }
}

} // namespace quelmo
