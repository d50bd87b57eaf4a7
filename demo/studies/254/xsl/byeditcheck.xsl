<?xml version="1.0" encoding="UTF-8"?>
<!-- A batch run log as HTML, grouped by edit check: for each check the
     records it acted on and what it did there. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
 <xsl:output method="html" encoding="UTF-8" doctype-public="-//W3C//DTD HTML 4.01//EN"/>
 <xsl:key name="check" match="E" use="@n"/>

 <xsl:template match="/BATCHLOG">
  <html>
   <head><title>Batch <xsl:value-of select="@n"/> by edit check</title></head>
   <body>
    <h2>Batch <xsl:value-of select="@n"/>, study <xsl:value-of select="STUDY"/>, by edit check</h2>
    <xsl:for-each select="R/V/E[generate-id() = generate-id(key('check', @n)[1])]">
     <xsl:sort select="@n"/>
     <h3><xsl:value-of select="@n"/></h3>
     <table border="1" cellpadding="3">
      <tr><th>Patient</th><th>Visit</th><th>Plate</th><th>Field</th><th>Outcome</th></tr>
      <xsl:for-each select="key('check', @n)">
       <tr>
        <td><xsl:value-of select="../../K/@i"/></td>
        <td><xsl:value-of select="../../K/@v"/></td>
        <td><xsl:value-of select="../../K/@p"/></td>
        <td><xsl:value-of select="../@n"/></td>
        <td>
         <xsl:for-each select="*">
          <xsl:value-of select="@prlbl"/><xsl:text> </xsl:text><xsl:value-of select="normalize-space(QR)"/>
          <xsl:if test="not(QR)"><xsl:value-of select="normalize-space(.)"/></xsl:if>
          <xsl:if test="position() != last()"><br/></xsl:if>
         </xsl:for-each>
        </td>
       </tr>
      </xsl:for-each>
     </table>
    </xsl:for-each>
   </body>
  </html>
 </xsl:template>
</xsl:stylesheet>
