prompt Creating views
create or replace view product_reviews as
  select p.product_id,
         p.product_name,
         r.review_no,
         r.reviewer,
         r.rating,
         r.tag
  from   products p,
         json_table (p.product_details, '$.reviews[*]'
           columns (review_no for ordinality,
                    reviewer  varchar2(10) path '$.reviewer',
                    rating    number(1)    path '$.rating',
                    nested path '$.tags[*]'
                      columns (tag varchar2(10) path '$'))) r;

create or replace view shipment_lines as
  select s.shipment_id, s.shipped_on, l.carrier, l.product_id, l.qty
  from   shipments s,
         json_table (s.contents, '$'
           columns (carrier varchar2(12) path '$.carrier',
                    nested path '$.lines[*]'
                      columns (product_id number(6) path '$.product',
                               qty        number(4) path '$.qty'))) l;
