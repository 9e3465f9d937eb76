/*
 * Loads the three value lists of the values file and answers lookups on them. Load points the ini
 * reader at the file and lets it fill each code list, while a NameCollector captures the row names
 * into the matching name list. Codes and Names pick the pair by ValueList; RowOfCode and FindRow
 * search them, by device code or by name.
 */
#include "ValueLists.h"

#include "DstRule.h"

namespace {
// Stands in for a visible list control so that FillList's output lands in a string list; selection
// is ignored. It holds a reference, so it must not outlive the list it fills.
class NameCollector : public ListControl
{
public:
    explicit NameCollector(QStringList &names) : m_names(names) {}
    void Clear() override { m_names.clear(); }
    void Append(const QString &text) override { m_names.append(text); }
    void SelectIndex(int) override {}

private:
    QStringList &m_names;
};

const QStringList NoNames;
}

ValueLists::ValueLists()
    : m_alarmTypes(ListLimit::AlarmType), m_doorMatSensorTypes(ListLimit::DoorMatSensorType),
      m_regions(ListLimit::DaylightSaving)
{
}

void ValueLists::Load(const QString &valuesFile)
{
    // The path is set before any FillList call, since each reads the file from it.
    m_ini.SetPath(valuesFile);
    NameCollector alarmTypes(m_alarmTypeNames);
    m_ini.FillList(alarmTypes, QStringLiteral("AlarmType"), m_alarmTypes);
    NameCollector sensorTypes(m_doorMatSensorTypeNames);
    m_ini.FillList(sensorTypes, QStringLiteral("DoorMatSensorType"), m_doorMatSensorTypes);
    NameCollector regions(m_regionNames);
    m_ini.FillList(regions, QString::fromLatin1(DaylightSavingSection), m_regions);
}

// DaylightSavingRegions and None share the region codes; None has no codes of its own.
const CodeList &ValueLists::Codes(ValueList list) const
{
    switch (list) {
    case ValueList::AlarmTypes:
        return m_alarmTypes;
    case ValueList::DoorMatSensorTypes:
        return m_doorMatSensorTypes;
    case ValueList::DaylightSavingRegions:
    case ValueList::None:
        break;
    }
    return m_regions;
}

const QStringList &ValueLists::Names(ValueList list) const
{
    switch (list) {
    case ValueList::AlarmTypes:
        return m_alarmTypeNames;
    case ValueList::DoorMatSensorTypes:
        return m_doorMatSensorTypeNames;
    case ValueList::DaylightSavingRegions:
        return m_regionNames;
    case ValueList::None:
        break;
    }
    // None gets a static empty list, so the returned reference stays valid.
    return NoNames;
}

int ValueLists::RowOfCode(ValueList list, quint8 code) const
{
    return Codes(list).RowOfCode(code);
}

// Names win over codes: for the text "7", a row named "7" is returned before the row whose code is
// 7. " 12 " with no such name becomes code 12 and goes to RowOfCode.
int ValueLists::FindRow(ValueList list, const QString &text) const
{
    const QStringList &names = Names(list);
    for (int row = 0; row < names.size(); ++row) {
        if (names[row].compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    }
    bool isNumber = false;
    const int code = text.trimmed().toInt(&isNumber);
    // Numbers outside 0..255 cannot be a quint8 code, so they give -1 without a lookup.
    if (!isNumber || code < 0 || code > 255)
        return -1;
    return RowOfCode(list, quint8(code));
}
