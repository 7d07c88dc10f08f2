<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA><FIELDS>
<FIELD attrname="Version" fieldtype="string" WIDTH="40"/>
<FIELD attrname="OX" fieldtype="r8"/>
<FIELD attrname="OY" fieldtype="r8"/>
<FIELD attrname="Z" fieldtype="r8"/>
<FIELD attrname="G1" fieldtype="r8"/>
<FIELD attrname="G2" fieldtype="r8"/>
<FIELD attrname="GC" fieldtype="i4"/>
<FIELD attrname="S1" fieldtype="boolean"/>
<FIELD attrname="S2" fieldtype="boolean"/>
<FIELD attrname="S3" fieldtype="boolean"/>
<FIELD attrname="FC" fieldtype="i4"/>
<FIELD attrname="FCol" fieldtype="i4"/>
<FIELD attrname="FS" fieldtype="i4"/>
<FIELD attrname="FN" fieldtype="string" WIDTH="40"/>
<FIELD attrname="FSt" fieldtype="string" WIDTH="40"/>
<FIELD attrname="SC" fieldtype="i4"/>
<FIELD attrname="SM" fieldtype="i4"/>
<FIELD attrname="SW" fieldtype="i4"/>
<FIELD attrname="AO" fieldtype="boolean"/>
<FIELD attrname="AR" fieldtype="boolean"/>
</FIELDS><PARAMS/></METADATA>
<ROWDATA>
<ROW Version="2.1" OX="-50" OY="120" Z="2" G1="10" G2="100" GC="12632256" S1="TRUE" S2="FALSE" S3="TRUE" FC="0" FCol="255" FS="10" FN="Arial" FSt="b" SC="0" SM="0" SW="1" AO="TRUE" AR="FALSE"/>
</ROWDATA>
</DATAPACKET>
