<?xml version="1.0" encoding="UTF-8"?>
<!-- A batch run log as HTML, record by record: each record's keys, then
     what its edit checks did (data changes, queries, reasons, messages). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
 <xsl:output method="html" encoding="UTF-8" doctype-public="-//W3C//DTD HTML 4.01//EN"/>

 <!-- What the run's APPLY let it write, as its summary says: nothing is
      "saved" or "written" by a run that applied nothing of its kind. -->
 <xsl:variable name="queriesApplied" select="/BATCHLOG/SUMMARY/NQ/@apply='1'"/>
 <xsl:variable name="dataApplied" select="/BATCHLOG/SUMMARY/ND/@apply='1'"/>

 <xsl:template match="/BATCHLOG">
  <html>
   <head><title>Batch <xsl:value-of select="@n"/></title></head>
   <body>
    <h2>Batch <xsl:value-of select="@n"/>, study <xsl:value-of select="STUDY"/></h2>
    <p>Control file <xsl:value-of select="SRC"/>, run by <xsl:value-of select="USER"/>
     <xsl:for-each select="HL/HN[@cur='1']"> on <xsl:value-of
      select="concat(DT/YY, '/', DT/MM, '/', DT/DD, ' ', TM/HR, ':', TM/MI, ':', TM/SC)"/></xsl:for-each>
    </p>
    <table border="1" cellpadding="3">
     <tr><th>Patient</th><th>Visit</th><th>Plate</th><th>Field</th><th>Edit check</th><th>Outcome</th></tr>
     <xsl:apply-templates select="R"/>
    </table>
    <xsl:apply-templates select="SUMMARY"/>
   </body>
  </html>
 </xsl:template>

 <xsl:template match="R">
  <xsl:variable name="k" select="K"/>
  <xsl:choose>
   <xsl:when test="V/E/*">
    <xsl:for-each select="V/E/*">
     <tr>
      <td><xsl:value-of select="$k/@i"/></td>
      <td><xsl:value-of select="$k/@v"/></td>
      <td><xsl:value-of select="$k/@p"/></td>
      <td><xsl:value-of select="../../@n"/></td>
      <td><xsl:value-of select="../@n"/></td>
      <td><xsl:apply-templates select="."/></td>
     </tr>
    </xsl:for-each>
   </xsl:when>
   <xsl:otherwise>
    <tr>
     <td><xsl:value-of select="$k/@i"/></td>
     <td><xsl:value-of select="$k/@v"/></td>
     <td><xsl:value-of select="$k/@p"/></td>
     <td colspan="2"></td>
     <td><xsl:value-of select="M"/><xsl:value-of select="T"/></td>
    </tr>
   </xsl:otherwise>
  </xsl:choose>
 </xsl:template>

 <xsl:template match="Q|MQ|EQ">
  <xsl:text>Query </xsl:text><xsl:value-of select="@prlbl"/>
  <xsl:text>: </xsl:text><xsl:value-of select="QR"/>
  <xsl:if test="@c='1' and $queriesApplied"> (saved)</xsl:if>
 </xsl:template>

 <xsl:template match="D">
  <xsl:text>Data changed</xsl:text>
  <xsl:if test="@c='1' and $dataApplied"> (saved)</xsl:if>
  <xsl:text>: </xsl:text><xsl:value-of select="O"/><xsl:text> to </xsl:text><xsl:value-of select="N"/>
 </xsl:template>

 <xsl:template match="*">
  <xsl:value-of select="normalize-space(.)"/>
 </xsl:template>

 <!-- A count the log does not give (the server leaves out what a reader
      may not know of) is not shown. -->
 <xsl:template match="SUMMARY">
  <p><xsl:if test="NR/@ok">Records: <xsl:value-of select="NR/@ok"/>; </xsl:if>
   <xsl:choose>
    <xsl:when test="$queriesApplied">queries written: <xsl:value-of select="NQ/@ok"/></xsl:when>
    <xsl:otherwise>queries not applied</xsl:otherwise>
   </xsl:choose>;
   <xsl:choose>
    <xsl:when test="$dataApplied">data changes written: <xsl:value-of select="ND/@ok"/></xsl:when>
    <xsl:otherwise>data changes not applied</xsl:otherwise>
   </xsl:choose><xsl:if test="NODRF/@ok">; keys kept: <xsl:value-of select="NODRF/@ok"/></xsl:if></p>
 </xsl:template>
</xsl:stylesheet>
